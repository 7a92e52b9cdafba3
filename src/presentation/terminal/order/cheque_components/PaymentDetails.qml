import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets

// Subtotal and adjustment when the order was not sold at list prices, the total, and the
// payments when there were several.
Column {
    id: root
    // A ReceiptOrder; nothing is shown without an order.
    property var order: null
    property color textColor: WidgetPalette.onSurface(false)
    readonly property bool shown: order !== null && order.hasOrder
    visible: shown
    spacing: 6

    DetailRow {
        objectName: "subtotalRow"
        visible: root.shown && root.order.hasAdjustment
        width: root.width
        color: root.textColor
        label: S.subtotal
        value: root.shown ? root.order.subtotalText + " " + S.uzs : ""
    }
    DetailRow {
        objectName: "adjustmentRow"
        visible: root.shown && root.order.hasAdjustment
        width: root.width
        color: root.textColor
        label: root.shown && root.order.isDiscount ? S.discount : S.markup
        value: root.shown ? root.order.adjustmentText + " " + S.uzs : ""
    }
    DetailRow {
        objectName: "totalRow"
        width: root.width
        color: root.textColor
        bold: true
        fontSize: 16
        label: S.total
        value: root.shown ? root.order.totalText + " " + S.uzs : ""
    }
    Repeater {
        model: root.shown ? root.order.payments : []
        delegate: DetailRow {
            required property var modelData
            objectName: "paymentRow"
            width: root.width
            color: root.textColor
            label: modelData.name
            value: modelData.amount + " " + S.uzs
        }
    }
}
