import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Settings
import ".."

// One of the layouts to choose: its title, what it changes, and its five options.
Column {
    id: section
    property var layouts: null
    property bool dark: false
    property bool isCategory: false
    property string title: ""
    property string description: ""
    property int selected: -1
    readonly property int columns: SettingsActions.optionColumns(width)
    readonly property real cellWidth: (width - (columns - 1) * 8) / columns
    width: parent ? parent.width : 0
    spacing: 4

    Label {
        text: section.title
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: WidgetPalette.onSurface(section.dark)
    }
    Label {
        width: parent.width
        text: section.description
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: WidgetPalette.withAlpha(WidgetPalette.onSurface(section.dark), 0.6)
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
                    if (section.isCategory) section.layouts.changeCategoryLayout(index)
                    else section.layouts.changeProductLayout(index)
                }
            }
        }
    }
}
