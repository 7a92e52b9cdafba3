import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import ".."

// A figure of the shift after its icon, with its label under it.
Column {
    id: stat
    property bool narrow: false
    property bool dark: false
    property string iconName: ""
    property string value: ""
    property string label: ""
    property color tint
    spacing: 0
    Row {
        spacing: 3
        SettingsIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            name: stat.iconName
            color: WidgetPalette.readable(stat.tint, stat.dark)
        }
        Label {
            text: stat.value
            font.pixelSize: stat.narrow ? 12 : 13
            font.bold: true
            color: WidgetPalette.readable(stat.tint, stat.dark)
        }
    }
    Label {
        text: stat.label
        font.pixelSize: 10
        color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
    }
}
