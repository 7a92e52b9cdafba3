import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.Settings
import ".."

// The category and product tile layouts, five each, and the reset to the defaults.
Column {
    id: root
    objectName: "terminalLayoutSettings"
    readonly property var layouts: app.terminalLayoutBloc
    readonly property bool dark: Material.theme === Material.Dark
    spacing: 20

    LayoutSection {
        layouts: root.layouts
        dark: root.dark
        isCategory: true
        title: S.categoryLayout
        description: S.categoryLayoutDescription
        selected: root.layouts.categoryLayout
    }
    LayoutSection {
        layouts: root.layouts
        dark: root.dark
        isCategory: false
        title: S.productLayout
        description: S.productLayoutDescription
        selected: root.layouts.productLayout
    }

    CustomOutlinedButton {
        objectName: "resetLayouts"
        anchors.horizontalCenter: parent.horizontalCenter
        height: 40
        foregroundColor: root.Material.primary
        borderSideColor: WidgetPalette.withAlpha(root.Material.primary, 0.5)
        borderSideWidth: 1
        pressAction: root.layouts.isLoading ? null : function() { root.layouts.resetToDefault() }
        Row {
            spacing: 8
            leftPadding: 16
            rightPadding: 16
            SettingsIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                name: "refresh"
                color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: S.resetToDefault
                font.pixelSize: 14
                font.weight: Font.Medium
                color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
            }
        }
    }
}
