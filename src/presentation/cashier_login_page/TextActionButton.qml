import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// A text button with an icon, in one colour.
AbstractButton {
    id: action
    property string iconName: ""
    property color tint: action.Material.primary
    Accessible.name: text
    height: 44
    hoverEnabled: true
    background: Rectangle {
        radius: 8
        color: WidgetPalette.withAlpha(action.tint, action.pressed ? 0.16 : action.hovered ? 0.08 : 0)
    }
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 8
            SvgGenImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                path: action.iconName
                color: WidgetPalette.readable(action.tint, Material.theme === Material.Dark)
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: action.text
                color: WidgetPalette.readable(action.tint, Material.theme === Material.Dark)
                font.pixelSize: 15
                font.weight: Font.Medium
            }
        }
    }
}
