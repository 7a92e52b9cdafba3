import QtQuick

// Opens a stored order's receipt view in its modal dialog.
Loader {
    id: launcher
    source: "qrc:/presentation/terminal/order/order_list_cheque/OrderListChequeDialog.qml"
    function show(orderId) {
        if (launcher.item) launcher.item.show(orderId)
    }
}
