import QtQuick
import QtQuick.Controls

// A tile of the settings sidebar's foot: an icon and its words in one colour.
AbstractButton {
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
