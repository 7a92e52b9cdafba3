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
        CloseCircleButton {
            objectName: "settingsClose"
            compact: root.compact
            anchors.verticalCenter: parent.verticalCenter
            onClicked: app.router.pop()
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
