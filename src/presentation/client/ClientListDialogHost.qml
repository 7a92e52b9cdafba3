import QtQuick
import Kelvu.Clients
import "card"
import "client_form"

// The customer list's add form and card, held by the screen rather than by the list: the list
// is made anew when the window crosses 800 wide (a tablet turned), and a dialog open over it,
// with what was typed or chosen in it, stays open through that. They go with the screen.
Item {
    id: host
    property var card: ({ fullName: "", barcodeId: "", qrCodeId: "" })

    function openAdd() { addDialog.open() }
    function openCard(fullName, barcodeId, qrCodeId) {
        card = { fullName: fullName, barcodeId: barcodeId, qrCodeId: qrCodeId }
        cardLoader.active = true
        cardLoader.item.open()
    }

    Component.onCompleted: ClientListDialogs.register(host)
    Component.onDestruction: ClientListDialogs.unregister(host)

    ClientAddDialog { id: addDialog }

    // Made when asked for, and a new one for each card: the code chosen starts as the bar code.
    Loader {
        id: cardLoader
        active: false
        sourceComponent: ClientBarcodeQRDialog {
            fullName: host.card.fullName
            barcodeId: host.card.barcodeId
            qrCodeId: host.card.qrCodeId
            onClosed: cardLoader.active = false
        }
    }
}
