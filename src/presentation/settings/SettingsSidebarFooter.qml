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

    SettingsEndSessionDialog { id: endSession; layout: "sidebar" }
    LogoutOrganizationDialog { id: logoutOrganization }

    component FooterTile: AbstractButton {
        id: tile
        property bool compact: false
        property string iconName: ""
        property color fill
        property color outline
        property color foreground
        implicitHeight: compact ? 38 : 44
        hoverEnabled: true
        background: Rectangle {
            radius: 10
            color: tile.hovered ? Qt.darker(tile.fill, 1.08) : tile.fill
            border.width: 1
            border.color: tile.outline
        }
        contentItem: Item {
            SettingsIcon {
                id: glyph
                x: tile.compact ? 10 : 14
                anchors.verticalCenter: parent.verticalCenter
                width: tile.compact ? 16 : 20
                height: width
                name: tile.iconName
                color: tile.foreground
            }
            Label {
                anchors.left: glyph.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: tile.text
                elide: Text.ElideRight
                font.pixelSize: tile.compact ? 12 : 14
                font.weight: Font.Medium
                color: tile.foreground
            }
        }
    }
}
