import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.Receipts
import "../cheque_components"

// One stored order as an on-screen receipt, loaded by its id when the view starts, with
// Close, REFUND behind a confirmation, the resending of a rejected order, and Print.
Item {
    id: root
    property string orderId: ""
    // Close pops the dialog that shows the view.
    signal closeRequested()

    readonly property alias viewState: viewState
    readonly property alias card: container
    readonly property alias confirmation: confirmation

    objectName: "orderListCheque"
    implicitWidth: 500
    implicitHeight: container.implicitHeight

    OrderListChequeState {
        id: viewState
        orderId: root.orderId
    }

    ConfirmationController { id: confirmation }

    ConfirmationStackWidget {
        id: stack
        anchors.fill: parent
        controller: confirmation
        message: S.wantToRefund
        icon: "assets/icons/cart_refund.svg"
        onCancelled: confirmation.hide()
        onConfirmed: {
            viewState.refund()
            confirmation.hide()
        }

        ChequeContainer {
            id: container
            width: root.width
            visible: viewState.status !== OrderListChequeState.Initial
            state: viewState
            printerName: app.settingsPageBloc ? app.settingsPageBloc.printer : ""
            closeAction: function() { root.closeRequested() }
            refundAction: function() { confirmation.show() }
        }
    }

    Connections {
        target: viewState
        function onStatusChanged() {
            // A failed refund keeps the order on screen; the notice says why.
            if (viewState.status === OrderListChequeState.Failed && viewState.order.hasOrder)
                CustomNotification.showError(root, S.refundNotMade(viewState.errorMessage))
        }
    }
}
