import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages
import Kelvu.CartPanel

// One stored order: its number, server number, date, badges and total; a tap opens its
// receipt. A rejected order may carry a Remove button.
ItemDelegate {
    id: tile
    required property string id
    required property string number
    required property var date
    required property double totalPrice
    required property bool isRefunded
    required property bool invalidated
    required property var externalId
    // Whether a rejected order shows the Remove button (only in the cart panel's tab).
    property bool removable: false
    readonly property bool dark: Material.theme === Material.Dark

    signal open(string orderId)

    objectName: "order_" + number
    // A screen reader reads the row as it is shown: a row without text would be read as nothing.
    Accessible.name: {
        const hasExternalId = tile.externalId !== null && tile.externalId !== undefined
        return ["#" + tile.number,
                hasExternalId ? String(tile.externalId) : "",
                Format.stamp(tile.date),
                Format.money(tile.totalPrice),
                tile.invalidated ? S.invalid_order : "",
                tile.isRefunded ? S.cancelled : ""].filter(t => t !== "").join(", ")
    }
    padding: 12
    // Reached by Tab (and opened with Space) for those who work from the keyboard; a tap still
    // leaves the keyboard where it was, in the sale's search.
    focusPolicy: Qt.TabFocus
    onClicked: open(id)

    contentItem: RowLayout {
        spacing: 12
        RemoveItemButton {
            visible: tile.invalidated && tile.removable
            orderId: tile.id
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: Math.max(72, implicitWidth)
            Layout.preferredHeight: 58
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "orderNumber"
                Layout.fillWidth: true
                text: "#" + tile.number
                elide: Text.ElideRight
                font.pixelSize: 15
                font.bold: true
            }
            Row {
                visible: tile.externalId !== null && tile.externalId !== undefined
                spacing: 4
                SvgGenImage {
                    width: 14
                    height: 14
                    anchors.verticalCenter: parent.verticalCenter
                    path: "qrc:/presentation/terminal/cart_panel/icons/receipt.svg"
                    color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                }
                Label {
                    objectName: "externalId"
                    text: tile.externalId !== null && tile.externalId !== undefined
                          ? String(tile.externalId) : ""
                    font.pixelSize: 12
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                }
            }
            Label {
                objectName: "orderDate"
                text: Format.stamp(tile.date)
                font.pixelSize: 12
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
            }
            Rectangle {
                objectName: "invalidBadge"
                visible: tile.invalidated
                color: "#FFC107"
                radius: 4
                implicitWidth: invalidLabel.implicitWidth + 12
                implicitHeight: invalidLabel.implicitHeight + 4
                Label {
                    id: invalidLabel
                    anchors.centerIn: parent
                    text: S.invalid_order
                    font.pixelSize: 12
                    font.bold: true
                    color: "#000000"
                }
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
            spacing: 4
            Label {
                objectName: "orderTotal"
                Layout.alignment: Qt.AlignRight
                text: Format.money(tile.totalPrice)
                font.pixelSize: 15
                font.bold: true
            }
            Rectangle {
                objectName: "cancelledBadge"
                Layout.alignment: Qt.AlignRight
                visible: tile.isRefunded
                color: WidgetPalette.redFill
                radius: 4
                implicitWidth: cancelledLabel.implicitWidth + 12
                implicitHeight: cancelledLabel.implicitHeight + 4
                Label {
                    id: cancelledLabel
                    anchors.centerIn: parent
                    text: S.cancelled
                    font.pixelSize: 11
                    color: "#FFFFFF"
                }
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        x: 12
        width: parent.width - 24
        height: 1
        color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)
    }
}
