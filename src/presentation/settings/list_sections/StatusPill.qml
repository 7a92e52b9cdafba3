import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls
import Kelvu.Widgets

// A small rounded label in a colour, on a faint fill of that colour.
Rectangle {
    id: root
    property string text: ""
    property color tint: WidgetPalette.green
    implicitWidth: label.implicitWidth + 20
    implicitHeight: 24
    radius: 12
    color: WidgetPalette.withAlpha(tint, 0.14)
    border.width: 1
    border.color: WidgetPalette.withAlpha(tint, 0.35)
    Label {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: WidgetPalette.readable(root.tint, Material.theme === Material.Dark)
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
}
