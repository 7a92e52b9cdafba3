import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import ".."

// A fact of the terminal after its icon: the label and its value, the value under the label
// when compact.
Item {
    id: row
    property bool compact: false
    property bool dark: false
    property string icon: ""
    property string label: ""
    property string value: ""
    readonly property real iconSize: row.compact ? 20 : 24
    width: parent ? parent.width : 0
    height: (row.compact ? compactBody.height : regularBody.height) + (row.compact ? 20 : 24)

    Rectangle {
        id: badge
        y: row.compact ? 10 : 12
        width: row.iconSize + (row.compact ? 12 : 16)
        height: width
        radius: 8
        color: WidgetPalette.withAlpha(row.Material.primary, 0.1)
        SettingsIcon {
            anchors.centerIn: parent
            width: row.iconSize
            height: width
            name: row.icon
            color: WidgetPalette.accentText(row.Material.theme === Material.Dark)
        }
    }
    // Compact: the label beside the icon, the value under it from the label's start.
    Column {
        id: compactBody
        visible: row.compact
        y: badge.y
        width: parent.width
        Item {
            width: parent.width
            height: badge.height
            Label {
                x: badge.width + 12
                width: parent.width - x
                anchors.verticalCenter: parent.verticalCenter
                text: row.label
                elide: Text.ElideRight
                font.pixelSize: 12
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
            }
        }
        Label {
            x: 44
            width: parent.width - x
            text: row.value
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            font.pixelSize: 14
            font.bold: true
            color: WidgetPalette.onSurface(row.dark)
        }
    }
    Column {
        id: regularBody
        visible: !row.compact
        x: badge.width + 16
        y: badge.y + Math.max(0, (badge.height - height) / 2)
        width: parent.width - x
        spacing: 2
        Label {
            width: parent.width
            text: row.label
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            maximumLineCount: 2
            font.pixelSize: 13
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        }
        Label {
            objectName: row.objectName + "Value"
            width: parent.width
            text: row.value
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            font.pixelSize: 16
            font.bold: true
            color: WidgetPalette.onSurface(row.dark)
        }
    }
}
