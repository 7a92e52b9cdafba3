import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Clients
import Kelvu.Messages
import Kelvu.Widgets
import "qrc:/presentation/client"

// Pulls the organisation's customer list from the server into the local database with a
// download holder of its own; the list shows what arrives by itself. Disabled while the pull
// runs and for a while after it succeeded; a failed pull says why and can be tried again.
CustomOutlinedButton {
    id: root
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var sync: holder.bloc

    implicitWidth: content.implicitWidth + 32
    foregroundColor: root.Material.primary
    borderSideColor: WidgetPalette.withAlpha(root.Material.primary, 0.6)
    borderSideWidth: 1
    pressAction: root.sync && !root.sync.isBusy ? function() { root.sync.fetchAllClientsList() } : null

    ClientsListSyncHolder {
        id: holder
        onFailed: (message) => CustomNotification.showError(root, S.clientsNotSynced(message), "clients")
    }

    ButtonContent {
        id: content
        text: root.sync && root.sync.isLoading ? S.syncing : S.syncClients
        icon: "sync"
        iconBusy: root.sync ? root.sync.isLoading : false
        color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
    }
}
