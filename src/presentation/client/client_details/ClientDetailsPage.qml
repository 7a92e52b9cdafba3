import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Clients
import Kelvu.Messages
import Kelvu.Widgets
import ".."
import "../balance"

// One customer: the loading view, the not-found view, or the customer's header with the Main
// Data and Balance tabs, laid out by the window's width. The page owns its details holder;
// a failure while the customer is shown gives one notice.
Page {
    id: detailsPage
    property var route
    objectName: "page_ClientDetailsRoute"
    readonly property var palette_: app.theme.theme
    readonly property string clientId: route && route.args.clientId ? route.args.clientId : ""
    readonly property var bloc: holder.bloc
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool isMobile: windowWidth < 800
    readonly property bool isDesktop: windowWidth >= 1200
    // Outlives every layout, so the tab chosen survives a reload of the customer.
    property int currentTab: 0
    readonly property bool layoutShown: bloc.hasClient && !bloc.isLoading
    // Until the customer's layout is made (or the customer cannot be read), the avatar that
    // moves here from the page before has no place to land yet.
    readonly property bool sharedElementsPending: bloc.errorMessage === ""
        && !(layoutLoader.item && (layoutLoader.sourceComponent === desktopLayout
                                   || layoutLoader.sourceComponent === mobileLayout))

    background: Rectangle { color: detailsPage.palette_.scaffoldBackground }

    ClientDetailsPageModel {
        id: holder
        clientId: detailsPage.clientId
    }

    Connections {
        target: detailsPage.bloc
        function onFailed(message) {
            if (detailsPage.layoutShown)
                CustomNotification.showError(detailsPage, S.errorOccurred(message))
        }
        function onDeleted() { app.router.pop() }
    }

    function confirmDelete() { deleteDialog.open() }
    function openAdjustment(adding) {
        adjustment.adding = adding
        adjustment.open()
    }
    function showOrder(orderId) { receipt.show(orderId) }

    Loader {
        id: layoutLoader
        anchors.fill: parent
        sourceComponent: detailsPage.bloc.isLoading ? loadingView
                       : !detailsPage.bloc.hasClient ? notFoundView
                       : detailsPage.isMobile ? mobileLayout : desktopLayout
    }

    Component {
        id: loadingView
        ClientDetailsLoadingScaffold {}
    }
    Component {
        id: notFoundView
        ClientDetailsErrorScaffold {}
    }
    Component {
        id: desktopLayout
        ClientDetailsDesktopLayout { page: detailsPage }
    }
    Component {
        id: mobileLayout
        ClientDetailsMobileLayout { page: detailsPage }
    }

    // Here rather than in the balance tab: they outlive a change of layout, so an open one stays
    // open, keeps what was typed and follows the language.
    BalanceAdjustmentDialog {
        id: adjustment
        clientId: detailsPage.clientId
        onSucceeded: {
            detailsPage.bloc.loadClient(detailsPage.clientId)
            detailsPage.bloc.loadBalanceHistory(detailsPage.clientId)
        }
    }
    OrderReceiptLauncher { id: receipt }

    ClientDeleteConfirmationDialog {
        id: deleteDialog
        fullName: detailsPage.bloc.hasClient ? detailsPage.bloc.client.fullName : ""
        onConfirmed: detailsPage.bloc.deleteClient(detailsPage.clientId)
    }
}
