import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// The close control back to the sales screen and, unless compact, the title.
Item {
    id: root
    property bool compact: false
    readonly property bool dark: Material.theme === Material.Dark
    implicitHeight: compact ? 64 : 76

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: root.compact ? 12 : 16
        spacing: 14
        AbstractButton {
            id: close
            objectName: "settingsClose"
            text: S.close
            width: root.compact ? 36 : 40
            height: width
            anchors.verticalCenter: parent.verticalCenter
            hoverEnabled: true
            onClicked: app.router.pop()
            background: Rectangle {
                radius: width / 2
                color: close.hovered ? Qt.darker(root.Material.primary, 1.1) : root.Material.primary
            }
            contentItem: Item {
                SettingsIcon {
                    anchors.centerIn: parent
                    width: root.compact ? 18 : 20
                    height: width
                    name: "close"
                    color: "#FFFFFF"
                }
            }
        }
        Label {
            visible: !root.compact
            anchors.verticalCenter: parent.verticalCenter
            text: S.settings
            font.pixelSize: 20
            font.bold: true
            color: WidgetPalette.onSurface(root.dark)
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.2)
    }
}
