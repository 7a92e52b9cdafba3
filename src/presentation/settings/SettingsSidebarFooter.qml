import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import "settings_sections.js" as Sections

// Ending the session, the organisation log-out for administrators, and the version.
Column {
    id: root
    property bool compact: false
    property bool isAdmin: false
    readonly property bool dark: Material.theme === Material.Dark
    readonly property real inset: compact ? 8 : 12
    spacing: compact ? 6 : 8
    topPadding: 8
    bottomPadding: compact ? 8 : 12

    FooterTile {
        objectName: "endSessionTile"
        x: root.inset
        width: root.width - 2 * root.inset
        compact: root.compact
        text: S.endThisSession
        iconName: "logout"
        fill: WidgetPalette.withAlpha(WidgetPalette.red, 0.1)
        outline: WidgetPalette.withAlpha(WidgetPalette.red, 0.3)
        foreground: WidgetPalette.readable(WidgetPalette.red, root.Material.theme === Material.Dark)
        onClicked: endSession.open()
    }
    FooterTile {
        objectName: "logoutOrganizationTile"
        visible: (root.isAdmin || logoutOrganization.visible) && Sections.logoutOrganizationPage !== ""
        x: root.inset
        width: root.width - 2 * root.inset
        compact: root.compact
        text: S.logOut
        iconName: "exit"
        fill: "#C62828"
        outline: "#8E0000"
        foreground: "#FFFFFF"
        onClicked: logoutOrganization.open()
    }
    Rectangle {
        width: root.width
        height: 1
        color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.2)
    }
    AppVersionText {
        x: root.inset + 4
        compact: root.compact
    }

    SettingsEndSessionDialog { id: endSession }
    LogoutOrganizationDialog { id: logoutOrganization }
}
