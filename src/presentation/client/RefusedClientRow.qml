import QtQuick
import Kelvu.Clients
import Kelvu.Messages
import Kelvu.Widgets

// A customer the server refused, as the backlog gives it (SyncBacklogView.refusedClients): who,
// what it holds on this till only, the server's words, and its resend.
RefusedRecordRow {
    id: row
    required property var client
    // The server took it: the orders that waited for it go with the synchronisation that follows.
    signal resent()

    objectName: "refusedClient_" + client.id
    title: client.name
    details: [client.deleted ? S.deletedOnServer : "",
              client.unsentAmount !== 0 ? S.unsentMoney(Format.money(client.unsentAmount)) : "",
              client.heldOrders > 0 ? S.heldOrders(client.heldOrders) : ""]
    reason: client.reason
    unconfirmed: client.unconfirmed
    busy: resender.busy
    ready: resender.ready
    onSendAgain: resender.resend()

    ClientResend {
        id: resender
        clientId: row.client.id
        terminalWatcher: app.terminalWatcherBloc
        syncBloc: app.syncBloc
        onFailed: message => CustomNotification.showError(row, message)
        onSucceeded: row.resent()
    }
}
