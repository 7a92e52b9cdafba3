import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// The organisation's payment methods, in as many lines as the width needs; the customer's balance
// and debt only while the cart has a customer.
Item {
    id: root
    property var methodsBloc: null
    readonly property bool dark: Material.theme === Material.Dark
    readonly property int count: row.count

    implicitHeight: row.count > 0 ? flow.implicitHeight : 40

    // Each button's pending tap or double tap, handed to the holder now.
    function settle() {
        for (let i = 0; i < row.count; ++i) {
            const button = row.itemAt(i)
            if (button) button.settle()
        }
    }

    Label {
        objectName: "noPaymentMethods"
        visible: row.count === 0
        anchors.verticalCenter: parent.verticalCenter
        text: S.pleaseAddPaymentMethods
        font.pixelSize: 14
        color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
    }

    // Wraps onto further lines rather than running past the drawer's edge: with a customer the
    // row gains the balance and debt, which a phone or a narrow column cannot hold side by side.
    Flow {
        id: flow
        objectName: "paymentMethodsRow"
        width: root.width
        spacing: 8
        Repeater {
            id: row
            model: root.methodsBloc ? root.methodsBloc.methods : null
            delegate: PaymentSelectionBtn {
                objectName: "paymentMethod_" + model.id
                height: 40
                width: Math.min(implicitWidth, flow.width)
                label: model.name
                selected: model.selected
                tapAction: model.enabled ? function() { root.methodsBloc.select(model.id) } : null
                doubleTapAction: model.enabled ? function() { root.methodsBloc.switchMultiple(model.id) } : null
            }
        }
    }
}
