import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import ".."

// The heading of a settings page: a light primary panel with icon, title and subtitle.
Rectangle {
    id: root
    property string title: ""
    property string subtitle: ""
    property string icon: ""
    property bool isDesktop: false
    readonly property bool dark: Material.theme === Material.Dark
    implicitHeight: row.height + 2 * (isDesktop ? 24 : 18)
    radius: 16
    border.width: 1
    border.color: WidgetPalette.withAlpha(Material.primary, 0.35)
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: WidgetPalette.withAlpha(root.Material.primary, 0.12) }
        GradientStop { position: 1; color: WidgetPalette.withAlpha(root.Material.primary, 0.03) }
    }
    Row {
        id: row
        x: root.isDesktop ? 24 : 18
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 2 * x
        spacing: 16
        Rectangle {
            id: badge
            anchors.verticalCenter: parent.verticalCenter
            width: root.isDesktop ? 56 : 48
            height: width
            radius: 14
            color: WidgetPalette.withAlpha(root.Material.primary, 0.15)
            SettingsIcon {
                anchors.centerIn: parent
                width: root.isDesktop ? 28 : 24
                height: width
                name: root.icon
                color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - badge.width - row.spacing
            spacing: 4
            Label {
                width: parent.width
                text: root.title
                wrapMode: Text.Wrap
                font.pixelSize: root.isDesktop ? 22 : 18
                font.bold: true
                color: WidgetPalette.onSurface(root.dark)
            }
            Label {
                visible: root.subtitle !== ""
                width: parent.width
                text: root.subtitle
                wrapMode: Text.Wrap
                font.pixelSize: root.isDesktop ? 16 : 14
                color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.6)
            }
        }
    }
}
