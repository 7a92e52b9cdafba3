import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Orders
import Kelvu.Widgets
import "qrc:/presentation/settings"
import "qrc:/presentation/terminal/order/order_list_cheque"

// The full-window order history: a dark side panel to pick all orders or one staff member, and
// the page of orders beside it.
Page {
    id: page
    objectName: "ordersListPage2"
    property var route
    readonly property bool wide: width >= 800
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var watcher: app.terminalWatcherBloc
    readonly property bool isAdmin: watcher.hasStaff && watcher.staffIsAdmin
    readonly property alias view: ordersView

    OrdersHistoryView {
        id: ordersView
        terminal: app.terminalWatcherBloc
        Component.onCompleted: start()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Rectangle {
            objectName: "ordersSidebar"
            visible: page.wide
            Layout.preferredWidth: 250
            Layout.fillHeight: true
            color: "#263238"
            Flickable {
                anchors.fill: parent
                contentHeight: side.height + 40
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: side
                    x: 16
                    y: 20
                    width: parent.width - 32
                    spacing: 16
                    CloseCircleButton {
                        objectName: "closePageButton"
                        onClicked: app.router.pop()
                    }
                    Label {
                        text: S.orderHistory
                        color: "#FFFFFF"
                        font.pixelSize: 20
                        font.bold: true
                    }
                    Column {
                        width: parent.width
                        spacing: 8
                        OrdersEntry {
                            dark: page.dark
                            objectName: "allOrdersEntry"
                            visible: page.isAdmin
                            iconName: "view_list"
                            label: S.allOrders
                            selected: ordersView.allOrdersLoaded && ordersView.selectedStaffId < 0
                            onTapped: ordersView.showAllOrders()
                        }
                        Repeater {
                            model: page.isAdmin ? ordersView.staffMembers : []
                            OrdersEntry {
                                dark: page.dark
                                required property var modelData
                                objectName: "staffEntry_" + modelData.id
                                iconName: "person"
                                label: modelData.fullName
                                selected: ordersView.selectedStaffId === modelData.id
                                onTapped: ordersView.showStaff(modelData.id)
                            }
                        }
                        OrdersEntry {
                            dark: page.dark
                            objectName: "ownEntry"
                            visible: !page.isAdmin && ordersView.selectedStaffId >= 0
                            iconName: "person"
                            label: ordersView.selectedStaffName
                            selected: true
                        }
                    }
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            spacing: 16
            RowLayout {
                spacing: 8
                // Without the side panel and its close button, the way back is here.
                ToolButton {
                    objectName: "ordersBackButton"
                    visible: !page.wide
                    text: S.back
                    Layout.leftMargin: -8
                    onClicked: app.router.pop()
                    contentItem: Item {
                        implicitWidth: 24
                        implicitHeight: 24
                        SettingsIcon {
                            anchors.centerIn: parent
                            width: 22
                            height: 22
                            name: "back"
                            color: WidgetPalette.onSurface(page.dark)
                        }
                    }
                }
                Label { text: S.orders; font.pixelSize: 24; font.bold: true }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Column {
                    anchors.centerIn: parent
                    spacing: 8
                    visible: ordersView.view === "empty"
                    SettingsIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 48
                        height: 48
                        name: "history"
                        color: WidgetPalette.disabled(page.dark)
                    }
                    Label {
                        text: S.noOrderHistoryFound
                        color: WidgetPalette.disabled(page.dark)
                    }
                }
                Label {
                    objectName: "ordersError"
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 32, 420)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    visible: ordersView.view === "failed"
                    text: S.ordersNotRead(ordersView.errorMessage)
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: ordersView.view === "loading"
                    running: visible
                }
                OrdersListCard {
                    anchors.fill: parent
                    visible: ordersView.view === "list"
                    view: ordersView
                    onOpenOrder: (orderId) => receipt.show(orderId)
                }
            }
        }
    }

    OrderListChequeDialog { id: receipt }
}
