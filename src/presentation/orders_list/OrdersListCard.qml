import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import "qrc:/presentation/terminal/cart_panel"

// A card of the page's orders, each opening its receipt, with the page bar below.
Rectangle {
    id: root
    property var view: null
    property bool framed: true
    readonly property bool dark: Material.theme === Material.Dark
    signal openOrder(string orderId)

    radius: framed ? 12 : 0
    color: framed ? WidgetPalette.card(dark) : "transparent"
    border.width: framed ? 1 : 0
    border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)
    clip: true

    ListView {
        id: list
        objectName: "ordersList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: pager.top
        anchors.margins: root.framed ? 1 : 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.view ? root.view.orders : null
        ScrollBar.vertical: ScrollBar {}
        delegate: OrderHistoryListTile {
            width: list.width
            removable: false
            onOpen: (orderId) => root.openOrder(orderId)
        }
    }
    // The scrolled edges fade into the card.
    Rectangle {
        anchors.left: list.left
        anchors.right: list.right
        anchors.top: list.top
        height: 20
        opacity: list.atYBeginning ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 250 } }
        gradient: Gradient {
            GradientStop { position: 0; color: WidgetPalette.withAlpha("#000000", root.dark ? 0.35 : 0.12) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    Rectangle {
        anchors.left: list.left
        anchors.right: list.right
        anchors.bottom: list.bottom
        height: 20
        opacity: list.atYEnd ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 250 } }
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: WidgetPalette.withAlpha("#000000", root.dark ? 0.35 : 0.12) }
        }
    }
    UniversalPagination {
        id: pager
        objectName: "ordersPagination"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        totalCount: root.view ? root.view.totalCount : 0
        currentPage: root.view ? root.view.currentPage : 0
        isLoading: root.view ? root.view.isLoading : false
        pageSize: 50
        // The word stands inside the sentence of the page line.
        itemsName: S.orders.toLowerCase()
        centered: false
        backdrop: root.framed ? WidgetPalette.card(root.dark) : app.theme.theme.scaffoldBackground
        onPageChanged: (page) => root.view.goToPage(page)
    }
}
