import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Clients
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// The customer's balance with Add Funds and Withdraw Funds, and its ledger newest first; an
// entry of an order asks for that order's receipt. The ledger is read when the tab comes into
// view and after an adjustment, not on every redraw.
Item {
    id: tab
    property var bloc: null
    property string clientId: ""
    // The tab is the one in view.
    property bool shown: false
    objectName: "clientBalanceTab"

    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool isDesktop: windowWidth >= 1200
    readonly property bool isMobile: windowWidth < 800
    readonly property bool dark: Material.theme === Material.Dark
    readonly property real balance: bloc ? bloc.currentBalance : 0
    readonly property bool balancePositive: balance >= 0
    readonly property color green: dark ? "#4CAF50" : WidgetPalette.green

    function loadLedger() {
        if (tab.bloc && tab.clientId !== "") tab.bloc.loadBalanceHistory(tab.clientId)
    }
    onShownChanged: if (shown) loadLedger()
    Component.onCompleted: if (shown) loadLedger()

    // The adjustment dialog and the receipt belong to the page: the tab is made again whenever
    // the window crosses a layout's width, and a dialog left to the tab on its way out would
    // close (or linger, no longer following the language) under the cashier's hands.
    signal adjustmentRequested(bool adding)
    signal orderRequested(string orderId)
    function openDialog(adding) { tab.adjustmentRequested(adding) }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        RowLayout {
            spacing: 10
            ClientIcon {
                name: "wallet"
                width: tab.isDesktop ? 24 : 20
                height: width
                color: WidgetPalette.accentText(tab.Material.theme === Material.Dark)
            }
            Label {
                text: S.balanceManagement
                font.pixelSize: tab.isDesktop ? 18 : 16
                font.weight: Font.DemiBold
            }
        }

        // The card beside the ledger, or above it on a narrow window. Placed by hand: a grid
        // in a hidden tab kept the card's width from before it was shown, and the card opened
        // folded to nothing under the ledger, which then took the card's presses.
        Item {
            id: cards
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The balance card.
            Rectangle {
                id: balanceCard
                objectName: "balanceCard"
                width: tab.isMobile ? cards.width : (cards.width - 16) / 3
                implicitHeight: cardColumn.implicitHeight + (tab.isDesktop ? 48 : 32)
                height: tab.isDesktop ? Math.min(implicitHeight, 400) : implicitHeight
                radius: 14
                color: WidgetPalette.withAlpha(tab.balancePositive ? tab.green : WidgetPalette.red, 0.08)
                border.width: 1
                border.color: WidgetPalette.withAlpha(tab.balancePositive ? tab.green : WidgetPalette.red, 0.3)

                ColumnLayout {
                    id: cardColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: tab.isDesktop ? 24 : 16
                    spacing: tab.isDesktop ? 12 : 8

                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        width: tab.isDesktop ? 56 : 44
                        height: width
                        radius: width / 2
                        color: WidgetPalette.withAlpha(tab.balancePositive ? tab.green : WidgetPalette.red, 0.15)
                        ClientIcon {
                            objectName: "balanceTrend"
                            anchors.centerIn: parent
                            width: parent.width * 0.55
                            height: width
                            name: tab.balancePositive ? "trending_up" : "trending_down"
                            color: WidgetPalette.readable(tab.balancePositive ? tab.green : WidgetPalette.red,
                                                          tab.dark, 3.2)
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: S.currentBalance
                        color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                        font.pixelSize: tab.isDesktop ? 15 : 13
                    }
                    Label {
                        objectName: "currentBalanceText"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: Format.money(tab.balance)
                        color: WidgetPalette.readable(tab.balancePositive ? tab.green : WidgetPalette.red, tab.dark)
                        font.pixelSize: tab.isDesktop ? 30 : 24
                        font.weight: Font.Bold
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 14
                    }
                    CustomFilledButton {
                        objectName: "addFundsButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        Layout.preferredHeight: 44
                        backgroundColor: WidgetPalette.green
                        pressAction: function() { tab.openDialog(true) }
                        ButtonContent { text: S.addFunds; icon: "plus" }
                    }
                    CustomOutlinedButton {
                        objectName: "withdrawFundsButton"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 44
                        foregroundColor: WidgetPalette.readable(WidgetPalette.red, tab.dark)
                        borderSideColor: WidgetPalette.red
                        borderSideWidth: 1
                        pressAction: function() { tab.openDialog(false) }
                        ButtonContent { text: S.withdrawFunds; icon: "remove"; color: WidgetPalette.readable(WidgetPalette.red, tab.dark) }
                    }
                }
            }

            // The ledger.
            Rectangle {
                objectName: "ledgerPanel"
                x: tab.isMobile ? 0 : balanceCard.width + 16
                y: tab.isMobile ? balanceCard.height + 16 : 0
                width: cards.width - x
                height: Math.max(240, cards.height - y)
                radius: 14
                color: WidgetPalette.card(tab.dark)
                border.width: 1
                border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.margins: 16
                        spacing: 10
                        ClientIcon {
                            name: "history"
                            width: 20
                            height: 20
                            color: WidgetPalette.accentText(tab.Material.theme === Material.Dark)
                        }
                        Label {
                            Layout.fillWidth: true
                            text: S.transactionHistory
                            font.pixelSize: tab.isDesktop ? 16 : 15
                            font.weight: Font.DemiBold
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        height: 1
                        color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true

                        ColumnLayout {
                            objectName: "noTransactions"
                            anchors.centerIn: parent
                            width: Math.min(parent.width - 32, 320)
                            visible: ledger.count === 0
                            spacing: 8
                            ClientIcon {
                                Layout.alignment: Qt.AlignHCenter
                                name: "receipt"
                                width: 48
                                height: 48
                                color: WidgetPalette.disabled(tab.dark)
                            }
                            Label {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: S.noTransactions
                                font.pixelSize: 16
                                font.weight: Font.DemiBold
                                wrapMode: Text.Wrap
                            }
                            Label {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: S.transactionHistoryDescription
                                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                                font.pixelSize: 13
                                wrapMode: Text.Wrap
                            }
                        }

                        ListView {
                            id: ledger
                            objectName: "ledgerList"
                            anchors.fill: parent
                            visible: count > 0
                            clip: true
                            model: tab.bloc ? tab.bloc.balanceHistory : null
                            spacing: 12
                            topMargin: 12
                            bottomMargin: 12
                            leftMargin: 12
                            rightMargin: 12
                            boundsBehavior: Flickable.StopAtBounds
                            ScrollBar.vertical: ScrollBar {}
                            delegate: LedgerRow {
                                width: ledger.width - 24
                                onOrderRequested: (orderId) => tab.orderRequested(orderId)
                            }
                        }
                    }
                }
            }
        }
    }
}
