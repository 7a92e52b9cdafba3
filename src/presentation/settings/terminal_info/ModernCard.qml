import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import ".."

// A titled settings card: a tinted header band with icon, title and optional subtitle, then
// its content. One step larger with the desktop flag.
Rectangle {
    id: root
    property string title: ""
    property string subtitle: ""
    property string icon: ""
    property bool isDesktop: false
    default property alias content: body.data

    readonly property bool dark: Material.theme === Material.Dark
    readonly property real inset: isDesktop ? 24 : 20
    implicitHeight: band.height + body.height + 2 * inset
    radius: isDesktop ? 16 : 12
    color: app.theme.theme.card
    border.width: 1
    border.color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.2)
    layer.enabled: Effects.drawn
    layer.effect: ElevationShadow { elevation: root.isDesktop ? 3 : 1 }

    Rectangle {
        id: band
        width: parent.width
        height: headerRow.height + 2 * (root.isDesktop ? 20 : 16)
        radius: root.radius
        color: Qt.tint(app.theme.theme.card, WidgetPalette.withAlpha(app.theme.theme.scaffoldBackground, 0.45))
        // Square lower corners: the band meets the content.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: root.radius
            color: parent.color
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.2)
        }
        Row {
            id: headerRow
            x: root.inset
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 2 * root.inset
            spacing: root.isDesktop ? 16 : 12
            Rectangle {
                id: badge
                anchors.verticalCenter: parent.verticalCenter
                width: (root.isDesktop ? 24 : 20) + 20
                height: width
                radius: root.isDesktop ? 12 : 10
                color: WidgetPalette.withAlpha(root.Material.primary, 0.12)
                SettingsIcon {
                    anchors.centerIn: parent
                    width: root.isDesktop ? 24 : 20
                    height: width
                    name: root.icon
                    color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: headerRow.width - badge.width - headerRow.spacing
                spacing: 2
                Label {
                    width: parent.width
                    text: root.title
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: root.isDesktop ? 18 : 16
                    font.bold: true
                    color: WidgetPalette.onSurface(root.dark)
                }
                Label {
                    objectName: "modernCardSubtitle"
                    visible: root.subtitle !== ""
                    width: parent.width
                    text: root.subtitle
                    wrapMode: Text.Wrap
                    font.pixelSize: root.isDesktop ? 14 : 12
                    color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.6)
                }
            }
        }
    }

    Item {
        id: body
        x: root.inset
        y: band.height + root.inset
        width: parent.width - 2 * root.inset
        height: childrenRect.height
    }
}
