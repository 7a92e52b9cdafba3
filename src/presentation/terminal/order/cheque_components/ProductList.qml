import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets

// The order lines: number, name, and the price line; a discounted line shows its list price
// struck through above the price it was sold at.
Column {
    id: root
    // ReceiptOrder.lines
    property var lines: []
    property color textColor: WidgetPalette.onSurface(false)
    spacing: 10

    Repeater {
        model: root.lines
        delegate: RowLayout {
            id: line
            required property var modelData
            objectName: "productLine_" + modelData.number
            width: root.width
            spacing: 8
            Label {
                Layout.alignment: Qt.AlignTop
                Layout.minimumWidth: 18
                text: line.modelData.number + "."
                font.pixelSize: 14
                font.bold: true
                color: root.textColor
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: line.modelData.name
                    font.pixelSize: 14
                    font.bold: true
                    wrapMode: Text.Wrap
                    color: root.textColor
                }
                Label {
                    objectName: "listPriceLine"
                    Layout.fillWidth: true
                    text: line.modelData.quantity + " x " + line.modelData.listPrice + " = "
                          + line.modelData.listTotal + " " + S.uzs
                    font.pixelSize: 12
                    font.strikeout: line.modelData.discounted
                    wrapMode: Text.Wrap
                    color: root.textColor
                    // Faded, and struck out and faded further when a discount replaced it, yet
                    // still read.
                    opacity: line.modelData.discounted ? 0.6 : 0.7
                }
                Label {
                    objectName: "discountedPriceLine"
                    visible: line.modelData.discounted
                    Layout.fillWidth: true
                    text: line.modelData.quantity + " x " + line.modelData.discountedPrice + " = "
                          + line.modelData.discountedTotal + " " + S.uzs
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    color: root.textColor
                }
            }
        }
    }
}
