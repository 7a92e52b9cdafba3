pragma Singleton
import QtQml

// Where a customer list opens its add form and its cards: the host of the screen that shows
// the list (ClientListDialogHost), which outlives the list's wide and narrow layouts.
QtObject {
    // The hosts alive, the newest last: it is the one on top.
    property var hosts: []
    readonly property var host: hosts.length > 0 ? hosts[hosts.length - 1] : null

    function register(item) { hosts = hosts.concat([item]) }
    function unregister(item) { hosts = hosts.filter(h => h !== item) }

    function openAdd() {
        if (host) host.openAdd()
        else console.warn("A customer list without a dialog host: the add form cannot open")
    }
    function openCard(fullName, barcodeId, qrCodeId) {
        if (host) host.openCard(fullName, barcodeId, qrCodeId)
        else console.warn("A customer list without a dialog host: the card cannot open")
    }
}
