import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Clients
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// One ledger entry: its sign, what it was, when, for which order and by whom, and the amount.
// Zero counts with the withdrawals.
Rectangle {
    id: row
    // Roles: id, amount, description, createdAt, orderId, hasStaffId, staffName.
    required property var model
    readonly property string entryId: model.id
    readonly property real amount: model.amount
    readonly property string description: model.description
    readonly property var createdAt: model.createdAt
    readonly property string orderId: model.orderId
    readonly property bool hasStaffId: model.hasStaffId
    readonly property string staffName: model.staffName
    signal orderRequested(string orderId)

    readonly property bool positive: amount > 0
    readonly property bool dark: Material.theme === Material.Dark
    readonly property color tint: positive ? (dark ? "#4CAF50" : WidgetPalette.green) : WidgetPalette.red

    objectName: "ledgerRow_" + entryId
    implicitHeight: layout.implicitHeight + 24
    radius: 10
    color: dark ? "#333333" : "#F7F8F9"

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            width: 36
            height: 36
            radius: 8
            color: WidgetPalette.withAlpha(row.tint, 0.14)
            ClientIcon {
                objectName: "entrySign"
                anchors.centerIn: parent
                name: row.positive ? "plus" : "remove"
                color: WidgetPalette.readable(row.tint, Material.theme === Material.Dark)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                objectName: "entryTitle"
                Layout.fillWidth: true
                text: ClientFormats.ledgerTitle(row.description, row.amount, S.localeName)
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                maximumLineCount: 2
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    objectName: "entryTime"
                    height: 22
                    verticalAlignment: Text.AlignVCenter
                    text: row.createdAt ? Format.dayFirstStamp(row.createdAt) : ""
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                    font.pixelSize: 12
                }
                AbstractButton {
                    id: orderChip
                    objectName: "orderChip"
                    visible: row.orderId !== ""
                    implicitWidth: orderRow.implicitWidth + 14
                    implicitHeight: 22
                    hoverEnabled: true
                    onClicked: row.orderRequested(row.orderId)
                    // Heard as the order it opens, not as a bare number.
                    Accessible.name: S.order + " #" + ClientFormats.orderChip(row.orderId)
                    background: Rectangle {
                        radius: 6
                        color: WidgetPalette.withAlpha(row.Material.primary, orderChip.hovered ? 0.22 : 0.12)
                    }
                    contentItem: Item {
                        Row {
                            id: orderRow
                            anchors.centerIn: parent
                            spacing: 4
                            ClientIcon {
                                name: "receipt"
                                width: 13
                                height: 13
                                color: WidgetPalette.accentText(row.Material.theme === Material.Dark)
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Label {
                                text: "#" + ClientFormats.orderChip(row.orderId)
                                color: WidgetPalette.accentText(row.Material.theme === Material.Dark)
                                font.pixelSize: 12
                                font.weight: Font.Medium
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
                InfoChip {
                    objectName: "staffChip"
                    visible: row.hasStaffId
                    height: 22
                    icon: "person_outline"
                    text: row.staffName !== "" ? row.staffName : S.manual
                }
            }
        }

        Label {
            objectName: "entryAmount"
            Layout.alignment: Qt.AlignVCenter
            text: (row.positive ? "+" : "") + Format.money(row.amount)
            color: WidgetPalette.readable(row.tint, Material.theme === Material.Dark)
            font.pixelSize: 15
            font.weight: Font.Bold
        }
    }
}
