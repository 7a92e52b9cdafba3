import QtQuick
import QtQuick.Layouts
import "../main_data"
import "../balance"

// The two tab views over the page's holder.
StackLayout {
    id: views
    property var page
    currentIndex: page.currentTab

    ClientMainDataTab {
        bloc: views.page.bloc
    }
    ClientBalanceTab {
        bloc: views.page.bloc
        clientId: views.page.clientId
        shown: views.currentIndex === 1
        onAdjustmentRequested: (adding) => views.page.openAdjustment(adding)
        onOrderRequested: (orderId) => views.page.showOrder(orderId)
    }
}
