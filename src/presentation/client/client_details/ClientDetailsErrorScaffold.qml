import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// No such customer: never stored, deleted, or not readable.
Page {
    id: page
    objectName: "clientDetailsNotFound"
    readonly property bool dark: Material.theme === Material.Dark
    background: null
    header: ClientDetailsAppBar { title: S.clientDetails }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(page.width - 32, 420)
        height: column.implicitHeight + 64
        radius: 16
        color: WidgetPalette.card(page.dark)
        border.width: 1
        border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)
        ColumnLayout {
            id: column
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: 12
            ClientIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "person_off"
                width: 64
                height: 64
                color: WidgetPalette.disabled(page.dark)
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: S.clientNotFound
                font.pixelSize: 18
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: S.clientNotFoundMessage
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
        }
    }
}
