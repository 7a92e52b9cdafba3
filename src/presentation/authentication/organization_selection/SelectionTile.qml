import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// A tappable card of the selection sheet: an icon, the name in bold with anything below it,
// and a small forward arrow; outlined in the primary colour when selected or focused by the
// keyboard.
ItemDelegate {
    id: tile
    property string icon_: ""
    property string name: ""
    property bool selected: false
    property bool shadow: false
    default property alias below: extra.data
    readonly property var palette_: app.theme.theme

    // Reachable with Tab and chosen with Enter or Space, and found by name by screen readers.
    focusPolicy: Qt.StrongFocus
    Accessible.name: tile.name
    Accessible.selectable: true
    Accessible.selected: tile.selected

    width: parent ? parent.width : 300
    height: Math.max(64, row.implicitHeight + 24)
    padding: 0

    background: Rectangle {
        radius: 10
        color: tile.palette_.card
        border.width: tile.selected || tile.visualFocus ? 2 : 0
        border.color: tile.palette_.primary
        layer.enabled: Effects.drawn && tile.shadow
        layer.effect: ElevationShadow { elevation: 1 }
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: tile.palette_.primary
            opacity: tile.pressed ? 0.12 : tile.hovered ? 0.05 : 0
        }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            SvgGenImage {
                path: tile.icon_
                color: tile.palette_.onSurface
                width: 26
                height: 26
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                width: row.width - 26 - 16 - 2 * row.spacing
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Label {
                    width: parent.width
                    text: tile.name
                    font.bold: true
                    font.pixelSize: 15
                    elide: Text.ElideRight
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                }
                Item {
                    id: extra
                    width: parent.width
                    height: childrenRect.height
                    visible: children.length > 0
                }
            }
            SvgGenImage {
                path: "chevron_right"
                color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
