import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Clients
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// What the terminal knows of the customer: its id, bar code, and when it was made and changed.
Rectangle {
    id: card
    property var client: ({})
    readonly property bool dark: Material.theme === Material.Dark

    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: dark ? "#333333" : "#F7F8F9"
    border.width: 1
    border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        RowLayout {
            spacing: 8
            ClientIcon {
                name: "info"
                width: 18
                height: 18
                color: card.Material.primary
            }
            Label {
                text: S.clientInformation
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
        }

        InfoRow {
            objectName: "infoClientId"
            label: S.clientId
            value: card.client.id || ""
        }
        InfoRow {
            objectName: "infoBarcodeId"
            label: S.barcodeId
            value: card.client.barcodeId ? ClientFormats.barcodeText(card.client.barcodeId) : "-"
        }
        InfoRow {
            objectName: "infoCreated"
            label: S.created
            value: card.client.createdAt ? ClientFormats.dateTime(card.client.createdAt) : ""
        }
        InfoRow {
            objectName: "infoUpdated"
            label: S.lastUpdatedLabel
            value: card.client.updatedAt ? ClientFormats.dateTime(card.client.updatedAt) : ""
        }
    }

    component InfoRow: RowLayout {
        property string label: ""
        property string value: ""
        Layout.fillWidth: true
        spacing: 12
        Label {
            Layout.preferredWidth: 100
            Layout.alignment: Qt.AlignTop
            text: parent.label
            color: WidgetPalette.grey
            font.pixelSize: 13
            elide: Text.ElideRight
        }
        Label {
            objectName: "value"
            Layout.fillWidth: true
            text: parent.value
            font.family: "monospace"
            font.pixelSize: 13
            wrapMode: Text.WrapAnywhere
        }
    }
}
