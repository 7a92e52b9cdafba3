import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Terminal
import Kelvu.SubmitOrder
import "qrc:/presentation/terminal/cart_panel"
import "qrc:/presentation/terminal/submit_order"
import "qrc:/presentation/terminal/order/order_list_cheque"

// The sales screen: the desktop layout from a window 950 wide, the mobile one below. Both show
// the same nested pages (categories, a category's products) and the same search text.
Page {
    id: page
    property var route
    objectName: "page_TerminalRoute"
    readonly property var palette_: app.theme.theme
    readonly property real windowWidth: page.Window.window ? page.Window.window.width : page.width
    readonly property bool desktop: windowWidth >= 950
    // The cart panel for both layouts and the buyers bar of the desktop one (the mobile layout
    // follows the selected buyer without a bar).
    property Component cartPanel: Component {
        CartPanel {
            orderHistoryBloc: pageModel.orderHistoryBloc
            paymentMethodsBloc: pageModel.paymentMethodsBloc
            priceTypeSelector: Component { PriceTypeSelector { terminal: pageModel } }
            submitButton: Component {
                SubmitOrderButton {
                    flow: submitFlow
                    onOpenRequested: submitDrawer.open()
                }
            }
        }
    }
    property Component buyersBar: Component {
        BuyersListWidget {
            paymentMethodsBloc: pageModel.paymentMethodsBloc
            onProfileRequested: app.router.pushNamed("SettingsRoute")
        }
    }
    background: Rectangle { color: page.palette_.scaffoldBackground }

    // The codes scanned on the sales screen go into the cart, wherever the keyboard is on it; a
    // dialog or drawer over it refuses them (they belong to a sale under way), and another screen
    // over it hides the page, which then takes none. A person's quick keys and Enter make a code
    // too, as a keyboard scanner too slow to be told from typing does; they stay typed as well.
    ScanTarget.typedCodes: true
    ScanTarget.onScanned: function(code) { pageModel.scan(code) }

    TerminalPageModel {
        id: pageModel
        appWidget: app
        onNotice: function(kind, message) {
            if (kind === "error")
                CustomNotification.showError(page, message)
            else if (kind === "warning")
                CustomNotification.showWarning(page, message)
            else
                CustomNotification.showSuccess(page, message)
        }
    }

    // The end of a sale, for both layouts: the drawer, the amounts form and the receipt.
    SubmitOrderFlow {
        id: submitFlow
        ordersBloc: pageModel.ordersBloc
        paymentMethodsBloc: pageModel.paymentMethodsBloc
        cartBloc: app.cartWatcherBloc
        buyersBloc: app.buyersWatcherBloc
        terminalBloc: app.terminalWatcherBloc
        onNotice: function(kind, message) { CustomNotification.showError(page, message) }
        onAmountsRequested: function(total, hasClient, clientBalance) {
            amountsForm.createObject(page, { flow: submitFlow, total: total, hasClient: hasClient,
                                             clientBalance: clientBalance }).open()
        }
        onSubmitted: function(orderId) {
            if (!page.receiptView) {
                page.receiptView = receiptDialog.createObject(page)
                page.receiptView.closed.connect(pageModel.focusSearch)
            }
            page.receiptView.show(orderId)
        }
    }
    property var receiptView: null
    Component { id: amountsForm; OrderPriceAmountForm {} }
    Component { id: receiptDialog; OrderListChequeDialog {} }
    SubmitOrderDrawer {
        id: submitDrawer
        flow: submitFlow
        methodsBloc: pageModel.paymentMethodsBloc
    }

    Loader {
        id: layout
        objectName: "terminalLayout"
        anchors.fill: parent
        sourceComponent: page.desktop ? desktopLayout : mobileLayout
    }

    Component {
        id: desktopLayout
        TerminalPageDesktop {
            terminal: pageModel
            childRouter: page.route ? page.route.childRouter : null
            cartPanel: page.cartPanel
            buyersBar: page.buyersBar
        }
    }
    Component {
        id: mobileLayout
        TerminalPageMobile {
            terminal: pageModel
            childRouter: page.route ? page.route.childRouter : null
            cartPanel: page.cartPanel
        }
    }

    // After the first frame.
    Component.onCompleted: Qt.callLater(pageModel.start)
}
