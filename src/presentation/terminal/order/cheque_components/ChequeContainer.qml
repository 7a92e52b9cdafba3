import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.Receipts
import "print_button"

// The receipt card: the organisation, the order's details, its lines and totals, and the
// actions. Without an order it shows what went wrong instead of the details.
Item {
    id: root
    // An OrderListChequeState.
    property var state: null
    readonly property var order: state ? state.order : null
    readonly property bool hasOrder: order !== null && order.hasOrder
    readonly property bool loading: state !== null && state.status === 1  // Loading
    readonly property bool failed: state !== null && state.status === 3   // Failed
    property string printerName: ""
    readonly property alias resend: resender
    property var closeAction: null
    property var refundAction: null
    readonly property bool dark: Material.theme === Material.Dark
    readonly property color textColor: WidgetPalette.onSurface(dark)
    readonly property alias printButton: printButton

    objectName: "chequeContainer"
    implicitHeight: content.implicitHeight + 40

    // Sends a rejected order again; then the order is read anew, so the box goes once the
    // server took it and the receipt shows what is stored now.
    OrderResend {
        id: resender
        orderId: root.state ? root.state.orderId : ""
        terminalWatcher: app.terminalWatcherBloc
        syncBloc: app.syncBloc
        // Refused again, the order carries the server's new words.
        onFailed: message => {
            CustomNotification.showError(root, message)
            if (root.state) root.state.load()
        }
        onSucceeded: if (root.state) root.state.load()
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: WidgetPalette.card(root.dark)
        layer.enabled: Effects.drawn
        layer.effect: ElevationShadow { elevation: 4 }
    }

    ColumnLayout {
        id: content
        x: 20
        y: 20
        width: root.width - 40
        spacing: 10

        Label {
            objectName: "organizationName"
            Layout.fillWidth: true
            visible: text !== ""
            text: app.terminalWatcherBloc ? app.terminalWatcherBloc.organizationName : ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 18
            font.bold: true
            color: root.textColor
        }

        Rectangle {
            objectName: "invalidOrderBox"
            visible: root.hasOrder && root.order.invalidated && !root.loading
            Layout.fillWidth: true
            implicitHeight: invalidColumn.implicitHeight + 24
            radius: 8
            color: "#FFD54F"
            // Anchored at the top only: the box's height follows the wrapped texts.
            Column {
                id: invalidColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                spacing: 4
                RowLayout {
                    id: invalidRow
                    width: parent.width
                    spacing: 12
                    Label {
                        Layout.fillWidth: true
                        text: root.hasOrder && root.order.unconfirmed ? S.orderNotConfirmedDesc
                                                                      : S.invalidOrderDesc
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 13
                        font.bold: true
                        color: "#000000"
                    }
                    CustomFilledButton {
                        objectName: "resendButton"
                        // It shows only an icon; this is what it is called by.
                        Accessible.name: S.retry
                        Layout.preferredWidth: 44
                        Layout.preferredHeight: 44
                        backgroundColor: WidgetPalette.green
                        pressAction: resender.ready ? function() { resender.resend() } : null
                        Item {
                            implicitWidth: 24
                            implicitHeight: 24
                            SvgGenImage {
                                anchors.fill: parent
                                visible: !resender.busy
                                path: "qrc:/presentation/terminal/order/cheque_components/icons/sync.svg"
                                color: "#FFFFFF"
                            }
                            BusyIndicator {
                                objectName: "resendSpinner"
                                anchors.centerIn: parent
                                width: 30
                                height: 30
                                visible: resender.busy
                                running: visible
                                Material.accent: "#FFFFFF"
                            }
                        }
                    }
                }
                // Why: the server's words for a refusal, the failure as told for an order it
                // has not accepted.
                Label {
                    objectName: "refusalReason"
                    width: parent.width
                    visible: root.hasOrder && root.order.refusalReason !== ""
                    text: !root.hasOrder ? ""
                          : root.order.unconfirmed ? root.order.refusalReason
                          : S.serverSaid(root.order.refusalReason)
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 12
                    font.italic: true
                    color: "#000000"
                }
            }
        }

        Rectangle {
            objectName: "refundedLabel"
            visible: root.hasOrder && root.order.isRefunded && !root.loading
            Layout.fillWidth: true
            implicitHeight: 36
            color: "#000000"
            Label {
                anchors.centerIn: parent
                text: S.refund
                color: "#FFFFFF"
                font.pixelSize: 16
                font.bold: true
            }
        }

        ChequeSkeleton {
            objectName: "chequeSkeleton"
            visible: root.loading
            Layout.fillWidth: true
            Layout.topMargin: 4
        }

        Rectangle {
            objectName: "loadError"
            visible: root.failed && !root.hasOrder
            Layout.fillWidth: true
            implicitHeight: errorColumn.implicitHeight + 24
            radius: 8
            color: WidgetPalette.withAlpha(WidgetPalette.red, 0.1)
            border.width: 1
            border.color: WidgetPalette.withAlpha(WidgetPalette.red, 0.4)
            Column {
                id: errorColumn
                anchors.centerIn: parent
                width: parent.width - 24
                spacing: 4
                SvgGenImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 28
                    height: 28
                    path: "error"
                    color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
                }
                // What happened in a sentence; below it, the technical cause: the sale's id
                // when it is not stored here.
                Label {
                    objectName: "loadErrorText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: !root.state ? ""
                          : root.state.orderMissing ? S.receiptNotOnThisTill
                          : S.receiptNotLoaded(root.state.errorMessage)
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: root.textColor
                }
                Label {
                    objectName: "loadErrorCause"
                    visible: root.state !== null && root.state.orderMissing
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WrapAnywhere
                    text: root.state ? S.orderId + " " + root.state.errorMessage : ""
                    font.pixelSize: 12
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                }
            }
        }

        ColumnLayout {
            objectName: "orderDetails"
            visible: root.hasOrder && !root.loading
            Layout.fillWidth: true
            spacing: 6

            DetailRow {
                Layout.fillWidth: true
                color: root.textColor
                label: S.orderId
                value: root.hasOrder ? root.order.shortId : ""
            }
            DetailRow {
                Layout.fillWidth: true
                color: root.textColor
                label: S.cashier
                value: root.hasOrder ? root.order.cashierName : ""
            }
            DetailRow {
                objectName: "salesmanRow"
                visible: root.hasOrder && root.order.hasSalesman
                Layout.fillWidth: true
                color: root.textColor
                label: S.salesman
                value: root.hasOrder ? root.order.salesmanName : ""
            }
            DetailRow {
                objectName: "clientRow"
                visible: root.hasOrder && root.order.hasClient
                Layout.fillWidth: true
                color: root.textColor
                label: S.client
                value: root.hasOrder ? root.order.clientName : ""
            }
            DetailRow {
                objectName: "paymentMethodRow"
                visible: root.hasOrder && root.order.showsPaymentMethod
                Layout.fillWidth: true
                color: root.textColor
                label: S.payment_method
                value: root.hasOrder ? root.order.paymentMethodName : ""
            }
            DetailRow {
                Layout.fillWidth: true
                color: root.textColor
                label: S.date
                value: root.hasOrder ? root.order.dateText : ""
            }

            DashLineWidget { Layout.fillWidth: true; Layout.topMargin: 6; Layout.bottomMargin: 6 }
            ProductList {
                objectName: "productList"
                Layout.fillWidth: true
                textColor: root.textColor
                lines: root.hasOrder ? root.order.lines : []
            }
            DashLineWidget { Layout.fillWidth: true; Layout.topMargin: 6; Layout.bottomMargin: 6 }
            PaymentDetails {
                objectName: "paymentDetails"
                Layout.fillWidth: true
                textColor: root.textColor
                order: root.order
            }
            Label {
                objectName: "thanksLine"
                visible: root.hasOrder && !root.order.isRefunded
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: S.thankYouForYourShopping
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: root.textColor
            }
            Rectangle {
                objectName: "changeBox"
                visible: root.hasOrder && root.order.hasChange
                Layout.fillWidth: true
                Layout.topMargin: 4
                implicitHeight: 40
                radius: 8
                color: WidgetPalette.withAlpha(Material.primary, 0.12)
                Label {
                    anchors.centerIn: parent
                    width: parent.width - 16
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: S.change + " " + (root.hasOrder ? root.order.changeText : "") + " " + S.uzs
                    font.pixelSize: 15
                    font.bold: true
                    color: root.textColor
                }
            }
        }

        // Close in every state, so that no receipt leaves the cashier without a way out;
        // refund only for a loaded order that is not refunded yet.
        ActionButtons {
            objectName: "actionButtons"
            Layout.fillWidth: true
            Layout.topMargin: 6
            invalidated: root.hasOrder && root.order.invalidated
            canRefund: root.hasOrder && !root.loading && !root.order.isRefunded
            closeAction: root.closeAction
            refundAction: root.refundAction
        }

        // Print only when there is a receipt to print.
        PrintButton {
            id: printButton
            visible: !root.loading && root.hasOrder
            Layout.fillWidth: true
            order: root.order
            printerName: root.printerName
        }
    }
}
