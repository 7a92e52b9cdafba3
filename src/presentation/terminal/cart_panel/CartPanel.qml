import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages
import Kelvu.CartPanel
import "qrc:/presentation/terminal/order/order_list_cheque"

// The selling side of the terminal: where the terminal stands, the selected buyer's cart and
// the cashier's recent orders in two tabs, the clear and the submit buttons. Everything it
// shows comes from the root view's state holders and the two the terminal page provides.
Rectangle {
    id: panel
    objectName: "cartPanel"

    // The root view's holders (the page may pass others, a test its own).
    property var cartBloc: app.cartWatcherBloc
    property var buyersBloc: app.buyersWatcherBloc
    property var terminalBloc: app.terminalWatcherBloc
    property var syncBloc: app.syncBloc
    property var connectivityBloc: app.connectivityBloc
    property var layoutBloc: app.terminalLayoutBloc
    // Provided by the terminal page, which lives as long as they do.
    property var orderHistoryBloc: null
    property var paymentMethodsBloc: null
    // The price type selector of the header, from the terminal page.
    property Component priceTypeSelector: null
    // The footer's submit button; by default a button that sends submitRequested.
    property Component submitButton: null
    // The dialog that shows a stored order's receipt: a popup with show(orderId).
    property Component receiptDialog: Component { OrderListChequeDialog {} }
    // Made at the first receipt and shown again for the next.
    property var receiptView: null

    // The footer's submit button was pressed (the terminal page opens the submit drawer).
    signal submitRequested()
    signal receiptRequested(string orderId)

    // The clear-cart question: the buyer it was asked for, -1 when none is asked. A Yes clears
    // that buyer's cart even when another buyer was selected meanwhile.
    property real clearAskedFor: -1
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool isDesktop: ["linux", "windows", "osx"].indexOf(Qt.platform.os) >= 0
    readonly property alias currentTab: tabs.currentIndex

    // The delete question of one line: the buyer it was asked for, the line's id and its name;
    // null when none is asked. One question at a time: asking to clear the cart drops it.
    property var deleteAskedFor: null

    function askToClear() {
        tabs.currentIndex = 0
        deleteAskedFor = null
        clearAskedFor = buyersBloc.selectedBuyerId
    }
    function cancelClear() { clearAskedFor = -1 }
    function confirmClear() {
        if (clearAskedFor >= 0) cartBloc.clearCartOf(clearAskedFor)
        clearAskedFor = -1
    }
    function askToDelete(cartItemId, name) {
        deleteAskedFor = { buyer: buyersBloc.selectedBuyerId, cartItemId: cartItemId, name: name }
    }
    function cancelDelete() { deleteAskedFor = null }
    function confirmDelete() {
        if (deleteAskedFor) cartBloc.deleteLine(deleteAskedFor.cartItemId)
        deleteAskedFor = null
    }
    function synchronise() { app.retrySync() }

    function openQuantityDialog(line) {
        const dialog = quantityDialog.createObject(panel, { line: line, cartBloc: panel.cartBloc })
        dialog.open()
        return dialog
    }
    function openCustomPriceDialog(line) {
        const dialog = customPriceDialog.createObject(panel, {
            line: line, percentages: panel.layoutBloc ? panel.layoutBloc.customPricePercentages : []
        })
        dialog.open()
        return dialog
    }
    function openReceipt(orderId) {
        receiptRequested(orderId)
        if (!receiptDialog) return null
        if (!receiptView) receiptView = receiptDialog.createObject(panel)
        receiptView.show(orderId)
        return receiptView
    }

    color: WidgetPalette.card(dark)

    Component { id: quantityDialog; QuantityChangeDialog {} }
    Component { id: customPriceDialog; CustomPriceForm {} }

    // The payment methods follow the selected cart's customer: one update whenever the cart,
    // its customer, the balance or the salesman change.
    property string lastCartKey: ""
    function followSelectedCart() {
        if (!cartBloc) return
        const key = [cartBloc.hasSelectedCart, cartBloc.buyerId, cartBloc.clientId,
                     cartBloc.clientBalance, cartBloc.salesmanId].join("|")
        if (key === lastCartKey) return
        lastCartKey = key
        if (!paymentMethodsBloc) return
        const hasClient = cartBloc.hasSelectedCart && cartBloc.clientId !== ""
        paymentMethodsBloc.updateClientStatus(hasClient, hasClient ? cartBloc.clientBalance : 0.0)
    }
    Connections {
        target: panel.cartBloc
        function onStateChanged() { panel.followSelectedCart() }
    }
    onPaymentMethodsBlocChanged: { lastCartKey = ""; followSelectedCart() }
    Component.onCompleted: followSelectedCart()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        CartPanelHeader {
            Layout.fillWidth: true
            panel: panel
        }
        CartPanelTabs {
            id: tabs
            Layout.fillWidth: true
            Layout.fillHeight: true
            panel: panel
        }
        CartPanelFooter {
            Layout.fillWidth: true
            panel: panel
        }
    }
}
