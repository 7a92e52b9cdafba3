import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// The signed-in cashier's recent orders, newest first; a tap opens the receipt, a rejected
// order can be removed from the list.
Item {
    id: list
    required property var panel
    readonly property var history: panel.orderHistoryBloc
    readonly property bool loaded: history !== null && history.loaded

    Column {
        objectName: "emptyOrderHistory"
        visible: list.loaded && list.history.count === 0
        anchors.centerIn: parent
        spacing: 12
        SvgGenImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 100
            height: 100
            path: "assets/icons/cart.svg"
            color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: S.noOrderHistoryFound
            font.pixelSize: 16
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        }
    }

    ListView {
        id: view
        objectName: "orderHistoryList"
        anchors.fill: parent
        visible: list.loaded && list.history.count > 0
        clip: true
        model: list.history ? list.history.orders : null
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: OrderHistoryListTile {
            width: view.width
            removable: true
            onOpen: orderId => list.panel.openReceipt(orderId)
        }
    }
}
