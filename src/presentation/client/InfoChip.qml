import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// A small rounded chip with an icon and a text.
Rectangle {
    id: root
    property string icon: ""
    property string text: ""
    property color tint: WidgetPalette.grey
    property int fontSize: 12

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 24
    radius: 6
    color: WidgetPalette.withAlpha(tint, 0.12)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        ClientIcon {
            visible: root.icon !== ""
            name: root.icon
            width: 14
            height: 14
            color: WidgetPalette.readable(root.tint, Material.theme === Material.Dark)
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            text: root.text
            color: WidgetPalette.readable(root.tint, Material.theme === Material.Dark)
            font.pixelSize: root.fontSize
            font.weight: Font.Medium
            elide: Text.ElideRight
            // The chip's padding and icon aside, the text takes what its row leaves.
            width: Math.min(implicitWidth, root.parent ? Math.max(40, root.parent.width - 34) : implicitWidth)
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
