import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import ".."

// An entry of the narrow settings menu: an icon on a tinted badge, the title, and an arrow.
AbstractButton {
    id: tile
    property string title: ""
    property string iconName: ""
    property bool small: false
    property bool showArrow: true
    property real arrowRotation: 0
    property color foreground: WidgetPalette.onSurface(tile.Material.theme === Material.Dark)
    property color iconColor: tile.Material.primary
    // On a tile of its own colour (white on red) the icon keeps its colour; on the card's it
    // is shaded to stay readable in either theme.
    property bool iconOnOwnFill: false
    property color fill: app.theme.theme.card
    property color outline: WidgetPalette.withAlpha(WidgetPalette.grey, 0.3)
    implicitHeight: small ? 50 : 60
    text: title
    hoverEnabled: true
    background: Rectangle {
        radius: 12
        color: tile.pressed ? Qt.darker(tile.fill, 1.06) : tile.fill
        border.width: 1
        border.color: tile.outline
    }
    contentItem: Item {
        Rectangle {
            id: badge
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: tile.small ? 32 : 38
            height: width
            radius: 10
            color: WidgetPalette.withAlpha(tile.iconColor, 0.12)
            SettingsIcon {
                anchors.centerIn: parent
                width: tile.small ? 18 : 22
                height: width
                name: tile.iconName
                color: tile.iconOnOwnFill ? tile.iconColor
                                          : WidgetPalette.readable(tile.iconColor, Material.theme === Material.Dark)
            }
        }
        Label {
            anchors.left: badge.right
            anchors.leftMargin: 14
            anchors.right: arrow.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: tile.title
            elide: Text.ElideRight
            font.pixelSize: tile.small ? 14 : 16
            font.weight: Font.Medium
            color: tile.foreground
        }
        SettingsIcon {
            id: arrow
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            visible: tile.showArrow
            width: 18
            height: 18
            name: "forward"
            color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
            rotation: tile.arrowRotation
            Behavior on rotation { NumberAnimation { duration: 200 } }
        }
    }
}
