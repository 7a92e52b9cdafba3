import QtQuick
import "qrc:/presentation/terminal/cart_panel"
import "qrc:/presentation/client/client_form"

// The customer and salesman pickers of a sale and its add-customer form, held by the drawer
// rather than by its sections: the drawer makes its sections anew when the window crosses 600
// wide (a tablet turned), and a dialog open over them stays open through that, with what was
// typed in it. A choice is stored on the selected buyer's cart.
Item {
    id: host
    property var cartBloc: app.cartWatcherBloc
    property var buyersBloc: app.buyersWatcherBloc

    function chooseClient(clientId) {
        if (!buyersBloc || buyersBloc.selectedBuyerId < 0) return
        cartBloc.setClient(clientId)
    }
    function chooseSalesman(salesmanId) {
        const cartId = buyersBloc ? buyersBloc.selectedBuyerId : -1
        if (cartId < 0) return
        cartBloc.setSalesmanOf(cartId, salesmanId)
    }
    function openClientSelection() {
        const dialog = clientSelection.createObject(host)
        dialog.open()
        return dialog
    }
    function openSalesmanSelection() {
        const dialog = salesmanSelection.createObject(host)
        dialog.open()
        return dialog
    }

    Component {
        id: clientSelection
        ClientSelectionDialog {
            onSelected: function(clientId) {
                host.chooseClient(clientId)
                close()
            }
            // A customer added from here is not tied to the cart.
            onAddRequested: addDialog.open()
        }
    }
    Component {
        id: salesmanSelection
        SalesmanSelectionDialog {
            onSelected: function(salesmanId) {
                host.chooseSalesman(salesmanId)
                close()
            }
        }
    }
    ClientAddDialog { id: addDialog }
}
