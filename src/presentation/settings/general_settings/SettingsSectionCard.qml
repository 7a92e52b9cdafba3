import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import ".."

// A card of the wide settings section: the icon and title, then the content.
Rectangle {
    id: root
    property string title: ""
    property string icon: ""
    property bool compact: false
    default property alias content: body.data
    readonly property bool dark: Material.theme === Material.Dark
    readonly property real inset: compact ? 12 : 16

    implicitHeight: heading.height + body.height + 3 * inset
    radius: 8
    color: app.theme.theme.card
    border.width: 1
    border.color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.3)

    Row {
        id: heading
        x: root.inset
        y: root.inset
        spacing: 10
        SettingsIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: root.compact ? 20 : 24
            height: width
            name: root.icon
            color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font.pixelSize: root.compact ? 16 : 18
            font.bold: true
            color: WidgetPalette.onSurface(root.dark)
        }
    }
    Item {
        id: body
        x: root.inset
        y: heading.y + heading.height + root.inset
        width: root.width - 2 * root.inset
        height: childrenRect.height
    }
}
