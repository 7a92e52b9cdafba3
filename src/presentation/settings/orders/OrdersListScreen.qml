import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Orders
import Kelvu.Widgets
import "qrc:/presentation/orders_list"
import "qrc:/presentation/terminal/order/order_list_cheque"

// The orders section: the page of orders, searched on screen, with the cashier filter for an
// administrator. Narrow below 600 wide.
Item {
    id: root
    objectName: "ordersListScreen"
    property bool compact: false
    property bool isDesktop: false
    readonly property bool narrow: width < 600
    readonly property real inset: narrow ? 12 : 24
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var watcher: app.terminalWatcherBloc
    readonly property bool isAdmin: watcher.hasStaff && watcher.staffIsAdmin
    readonly property alias view: ordersView

    OrdersHistoryView {
        id: ordersView
        terminal: app.terminalWatcherBloc
        takesHandOver: true
        Component.onCompleted: start()
    }

    function clearSearch() {
        search.text = ""
        ordersView.query = ""
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root.inset
        spacing: 16

        GridLayout {
            Layout.fillWidth: true
            columns: root.narrow ? 1 : 2
            rowSpacing: 8
            columnSpacing: 16
            Label {
                Layout.fillWidth: true
                text: S.orders
                font.pixelSize: root.narrow ? 18 : 22
                font.bold: true
            }
            CashierFilterDropdown {
                visible: root.isAdmin
                view: ordersView
                Layout.preferredWidth: 250
                Layout.maximumWidth: 250
                Layout.fillWidth: root.narrow
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 48
            radius: 12
            color: WidgetPalette.card(root.dark)
            border.width: 1
            border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)
            CustomSearchField {
                id: search
                objectName: "ordersSearch"
                anchors.fill: parent
                hintText: S.orders + "..."
                onChanged: (text) => ordersView.query = text
                onClearRequested: root.clearSearch()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmptyStateWidget {
                objectName: "ordersEmpty"
                anchors.fill: parent
                visible: ordersView.view === "empty"
                icon: "qrc:/presentation/settings/icons/history.svg"
                title: S.noOrderHistoryFound
                subtitle: S.ordersAppearAfterFirstSale
            }
            Column {
                objectName: "ordersFailed"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 420)
                spacing: 8
                visible: ordersView.view === "failed"
                SvgGenImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 48
                    height: 48
                    path: "error"
                    color: root.Material.color(Material.Red)
                }
                Label {
                    objectName: "ordersError"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: S.ordersNotRead(ordersView.errorMessage)
                    color: root.Material.color(Material.Red)
                    wrapMode: Text.Wrap
                }
            }
            BusyIndicator {
                objectName: "ordersLoading"
                anchors.centerIn: parent
                visible: ordersView.view === "loading"
                running: visible
            }
            Column {
                objectName: "ordersNoResults"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 360)
                spacing: 12
                visible: ordersView.view === "noResults"
                SvgGenImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 48
                    height: 48
                    path: "search_off"
                    color: WidgetPalette.secondaryIcon(root.dark)
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: S.noOrderHistoryFound
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "ordersClearSearch"
                    anchors.horizontalCenter: parent.horizontalCenter
                    flat: true
                    text: S.clear
                    onClicked: root.clearSearch()
                    background: Rectangle {
                        implicitHeight: 40
                        radius: 8
                        color: "transparent"
                        border.width: 1
                        border.color: root.Material.primary
                    }
                }
            }
            OrdersListCard {
                objectName: "ordersListCard"
                anchors.fill: parent
                visible: ordersView.view === "list"
                view: ordersView
                onOpenOrder: (orderId) => receipt.show(orderId)
            }
        }
    }

    OrderListChequeDialog { id: receipt }
}
