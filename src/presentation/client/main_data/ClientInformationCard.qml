import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Clients
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// What the terminal knows of the customer: its id, bar code, and when it was made and changed,
// as record values in a fixed-width font: the times as digits, "05.03.2024 09:05".
Rectangle {
    id: card
    property var client: ({})
    readonly property bool dark: Material.theme === Material.Dark
    // The labels share one column as wide as the longest of them, up to 45% of the card: past
    // that a label wraps (the Russian and Uzbek "last updated" on a phone) rather than elides.
    readonly property real labelWidth: Math.ceil(Math.min(
        Math.max(idRow.naturalLabelWidth, barcodeRow.naturalLabelWidth,
                 createdRow.naturalLabelWidth, updatedRow.naturalLabelWidth),
        column.width * 0.45))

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
                color: WidgetPalette.accentText(card.Material.theme === Material.Dark)
            }
            Label {
                text: S.clientInformation
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
        }

        ClientInfoRow {
            id: idRow
            labelWidth: card.labelWidth
            objectName: "infoClientId"
            label: S.clientId
            value: card.client.id || ""
        }
        ClientInfoRow {
            id: barcodeRow
            labelWidth: card.labelWidth
            objectName: "infoBarcodeId"
            label: S.barcodeId
            value: card.client.barcodeId ? ClientFormats.barcodeText(card.client.barcodeId) : "-"
        }
        ClientInfoRow {
            id: createdRow
            labelWidth: card.labelWidth
            objectName: "infoCreated"
            label: S.created
            value: card.client.createdAt ? Format.dayFirstStamp(card.client.createdAt) : ""
        }
        ClientInfoRow {
            id: updatedRow
            labelWidth: card.labelWidth
            objectName: "infoUpdated"
            label: S.lastUpdatedLabel
            value: card.client.updatedAt ? Format.dayFirstStamp(card.client.updatedAt) : ""
        }
    }
}
