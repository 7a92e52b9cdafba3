import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages
import Kelvu.CartPanel
import "qrc:/presentation/terminal/cart_panel"

// Where a sale is finished: the receipt as it will read, the consultant, the customer, the
// payment methods and the submit button. Beside each other from a window 600 wide, in one
// column below, where the payment methods stay put above the submit button while the people
// and the receipt scroll: what the sale will be paid with is in sight whenever it can be sent,
// and the choices come before the receipt that shows them, which runs on below under a shadow
// that says there is more. It closes itself once the order is stored.
Drawer {
    id: drawer
    objectName: "submitOrderDrawer"
    property var flow: null
    property var methodsBloc: null
    property var cartBloc: app.cartWatcherBloc
    readonly property real windowWidth: parent ? parent.width : 1280
    readonly property bool narrow: windowWidth < 600
    readonly property bool dark: Material.theme === Material.Dark
    Overlay.modal: Rectangle { color: WidgetPalette.scrim(drawer.dark) }
    readonly property bool canSubmit: cartBloc && !cartBloc.isEmpty && !(flow && flow.storing)

    function submit() {
        if (!canSubmit || !flow) return
        // A method tapped a moment ago may still be waiting to tell a tap from a double tap:
        // the order takes the method the cashier tapped last.
        const shown = narrow ? narrowPayment.item : widePayment.item
        if (shown) shown.methodsList.settle()
        flow.submit()
    }

    edge: Qt.RightEdge
    parent: Overlay.overlay
    width: narrow ? windowWidth * 0.9 : Math.min(900, windowWidth)
    height: parent ? parent.height : 800
    padding: 0
    dragMargin: 0
    focus: true
    background: Rectangle { color: WidgetPalette.card(drawer.dark) }

    // Each opening counts the salesmen again and dates the preview anew.
    onAboutToShow: {
        if (flow) flow.drawerOpened()
        if (salesmen.bloc) salesmen.bloc.salesmenListCounted()
        widePreview.stamp()
        narrowPreview.stamp()
    }
    RegistryBloc {
        id: salesmen
        kind: "salesmenListCounter"
    }
    // The footer takes the keyboard, unless a dialog opened over the drawer while it slid in.
    onOpened: {
        const window = footerButton.Window.window
        for (let i = window ? window.activeFocusItem : null; i; i = i.parent) {
            if (i === drawer.contentItem || i === drawer.contentItem.parent) break
            if (i.parent === drawer.parent) return
        }
        footerButton.forceActiveFocus()
    }
    Connections {
        target: drawer.flow
        function onSubmitted() { drawer.close() }
    }

    contentItem: Item {
        // Outside the sections, which are made anew when the window crosses 600 wide.
        SaleDialogs { id: saleDialogs }

        // Beside each other: the preview on a tinted strip, the choices on the right.
        RowLayout {
            anchors.fill: parent
            spacing: 0
            visible: !drawer.narrow

            Rectangle {
                Layout.fillHeight: true
                Layout.preferredWidth: parent.width * 0.4
                color: WidgetPalette.withAlpha(drawer.Material.primary, drawer.dark ? 0.10 : 0.05)
                Flickable {
                    anchors.fill: parent
                    contentHeight: widePreview.implicitHeight + 48
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    CartChequePreview {
                        id: widePreview
                        x: 24
                        y: 24
                        width: parent.width - 48
                        flow: drawer.flow
                        visible: !drawer.narrow
                    }
                }
            }
            // Ends above the footer, so the last choices scroll clear of it.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.bottomMargin: footer.height
                spacing: 0
                Loader {
                    Layout.fillWidth: true
                    sourceComponent: header
                }
                Flickable {
                    id: wideList
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    contentHeight: wideSections.implicitHeight + 32
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    Column {
                        id: wideSections
                        x: 20
                        y: 16
                        width: parent.width - 40
                        spacing: 20
                        Loader {
                            width: parent.width
                            active: !drawer.narrow
                            sourceComponent: people
                        }
                        Loader {
                            id: widePayment
                            width: parent.width
                            active: !drawer.narrow
                            sourceComponent: payment
                        }
                    }
                }
            }
        }

        // One column: the people and the preview scroll; the payment methods stay above the
        // footer.
        ColumnLayout {
            anchors.fill: parent
            anchors.bottomMargin: footer.height
            spacing: 0
            visible: drawer.narrow
            Loader {
                Layout.fillWidth: true
                sourceComponent: header
            }
            Flickable {
                id: narrowList
                objectName: "drawerNarrowList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentHeight: narrowColumn.implicitHeight + 32
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Column {
                    id: narrowColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 16
                    Loader {
                        width: parent.width
                        active: drawer.narrow
                        sourceComponent: people
                    }
                    CartChequePreview {
                        id: narrowPreview
                        width: parent.width
                        flow: drawer.flow
                        visible: drawer.narrow
                    }
                }
            }
            Rectangle {
                id: narrowPaymentPanel
                objectName: "narrowPaymentPanel"
                Layout.fillWidth: true
                implicitHeight: narrowPayment.implicitHeight + 24 + 1
                color: WidgetPalette.card(drawer.dark)
                Rectangle {
                    width: parent.width
                    height: 1
                    color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.5)
                }
                Loader {
                    id: narrowPayment
                    x: 16
                    y: 13
                    width: parent.width - 32
                    active: drawer.narrow
                    sourceComponent: payment
                }
            }
        }

        // Where the list goes on below its end, it fades out above what stays put under it.
        Item {
            anchors.fill: parent
            anchors.bottomMargin: footer.height + (drawer.narrow ? narrowPaymentPanel.height : 0)
            ScrollEdgeFade {
                objectName: "drawerMoreBelow"
                flickable: drawer.narrow ? narrowList : wideList
                edge: Qt.BottomEdge
                backdrop: WidgetPalette.card(drawer.dark)
                // White paper fades into a white drawer unseen: a shadow says there is more.
                shadow: true
                x: parent.width - width
                y: parent.height - height
            }
        }

        // The footer, under both layouts' right-hand column.
        Rectangle {
            id: footer
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: drawer.narrow ? parent.width : parent.width * 0.6
            height: 60 + 24 + 1
            color: WidgetPalette.card(drawer.dark)
            Rectangle {
                width: parent.width
                height: 1
                color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.5)
            }
            CustomFilledButton {
                id: footerButton
                objectName: "drawerSubmitButton"
                anchors.fill: parent
                anchors.margins: 12
                anchors.topMargin: 13
                backgroundColor: WidgetPalette.green
                focusPolicy: Qt.StrongFocus
                pressAction: drawer.canSubmit ? function() { drawer.submit() } : null
                Label {
                    text: S.submitOrder
                    font.pixelSize: 17
                    font.bold: true
                    color: "#FFFFFF"
                }
                BusyIndicator {
                    visible: drawer.flow && drawer.flow.storing
                    running: visible
                    width: 24
                    height: 24
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    Material.accent: "#FFFFFF"
                }
            }
        }
    }

    Component {
        id: header
        Item {
            implicitHeight: 60
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 8
                Label {
                    objectName: "drawerTitle"
                    Layout.fillWidth: true
                    text: S.submitOrder
                    font.pixelSize: 20
                    font.bold: true
                    elide: Text.ElideRight
                }
                ToolButton {
                    objectName: "drawerClose"
                    focusPolicy: Qt.TabFocus
                    Accessible.name: S.close
                    onClicked: drawer.close()
                    contentItem: SvgGenImage {
                        implicitWidth: 24
                        implicitHeight: 24
                        path: "close"
                        color: WidgetPalette.onSurface(drawer.dark)
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.5)
            }
        }
    }

    // The consultant and the customer, each when the shop works with them.
    Component {
        id: people
        ColumnLayout {
            spacing: 20
            // Counted at each opening; no salesmen, no section.
            AddSalesmanButton {
                Layout.fillWidth: true
                visible: salesmen.bloc ? salesmen.bloc.count > 0 : false
                dialogs: saleDialogs
            }
            AddClientButton {
                Layout.fillWidth: true
                visible: drawer.flow ? drawer.flow.showsClients : true
                dialogs: saleDialogs
            }
        }
    }

    Component {
        id: payment
        ColumnLayout {
            readonly property alias methodsList: methodsList
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: S.paymentByMethods
                    font.pixelSize: 12
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                }
                Label {
                    text: S.multiple
                    font.pixelSize: 13
                    font.bold: multipleSwitch.checked
                    color: multipleSwitch.checked ? WidgetPalette.accentText(Material.theme === Material.Dark)
                                                  : WidgetPalette.secondaryText(Material.theme === Material.Dark)
                }
                Switch {
                    id: multipleSwitch
                    objectName: "multipleSwitch"
                    checked: drawer.methodsBloc ? drawer.methodsBloc.multipleMethods : false
                    Accessible.name: S.multiple
                    onToggled: {
                        if (drawer.methodsBloc) drawer.methodsBloc.toggleMultiple()
                        checked = Qt.binding(function() { return drawer.methodsBloc ? drawer.methodsBloc.multipleMethods : false })
                    }
                }
            }
            PaymentMethodsListWidget {
                id: methodsList
                Layout.fillWidth: true
                methodsBloc: drawer.methodsBloc
            }
        }
    }
}
