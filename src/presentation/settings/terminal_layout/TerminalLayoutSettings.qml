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
        isCategory: true
        title: S.categoryLayout
        description: S.categoryLayoutDescription
        selected: root.layouts.categoryLayout
    }
    LayoutSection {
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

    component LayoutSection: Column {
        id: section
        property bool isCategory: false
        property string title: ""
        property string description: ""
        property int selected: -1
        readonly property int columns: SettingsActions.optionColumns(width)
        readonly property real cellWidth: (width - (columns - 1) * 8) / columns
        width: root.width
        spacing: 4

        Label {
            text: section.title
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: WidgetPalette.onSurface(root.dark)
        }
        Label {
            width: parent.width
            text: section.description
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.6)
            bottomPadding: 8
        }
        Grid {
            objectName: section.isCategory ? "categoryLayoutGrid" : "productLayoutGrid"
            columns: section.columns
            spacing: 8
            Repeater {
                model: 5
                delegate: CompactLayoutOptionCard {
                    required property int index
                    width: section.cellWidth
                    height: Math.max(56, section.cellWidth / 3.5, implicitHeight)
                    layoutValue: index
                    isCategory: section.isCategory
                    isSelected: section.selected === index
                    onClicked: {
                        if (section.isCategory) root.layouts.changeCategoryLayout(index)
                        else root.layouts.changeProductLayout(index)
                    }
                }
            }
        }
    }
}
