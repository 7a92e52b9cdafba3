import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.HotKeys
import Kelvu.Receipts

// The Print button at the foot of the receipt: a press, or Control+Enter while it is shown,
// prints the order on the chosen printer. What went wrong is said in a dialog.
CustomFilledButton {
    id: root

    // A ReceiptOrder; a press without an order does nothing.
    property var order: null
    property string printerName: ""
    property alias busy: printer.busy
    readonly property alias errorDialog: errorDialog

    objectName: "printButton"
    height: 40
    backgroundColor: Material.primary
    pressAction: function() { root.printReceipt() }

    function printReceipt() { printer.print(root.order, root.printerName) }

    ReceiptPrinter {
        id: printer
        terminalWatcher: app.terminalWatcherBloc
        onFailed: error => errorDialog.show(S.errorWhilePrintingE(error))
        onRefused: noPrinter => errorDialog.show(
                       S.errorWhilePrintingE(noPrinter ? S.noPrinterSelected
                                                       : S.printerDidNotAcceptTheJob))
    }

    HotKeyBinding {
        action: HotKeyBinding.Print
        active: root.visible
        onActivated: root.printReceipt()
    }

    Row {
        spacing: 8
        Item {
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            SvgGenImage {
                anchors.fill: parent
                visible: !printer.busy
                path: "assets/icons/print.svg"
                color: "#FFFFFF"
            }
            BusyIndicator {
                anchors.centerIn: parent
                width: 28
                height: 28
                visible: printer.busy
                running: visible
                Material.accent: "#FFFFFF"
            }
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: S.print
            color: "#FFFFFF"
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }

    DialogFrame {
        id: errorDialog
        objectName: "printErrorDialog"
        property string message: ""
        function show(text) {
            message = text
            open()
        }
        title: S.error
        preferredWidth: 400
        centred: true
        destroyOnClose: false
        Label {
            objectName: "printErrorText"
            width: parent.width
            text: errorDialog.message
            wrapMode: Text.Wrap
            font.pixelSize: 15
            color: WidgetPalette.onSurface(errorDialog.dark)
        }
        CustomFilledButton {
            objectName: "printErrorOk"
            anchors.right: parent.right
            width: Math.max(120, okLabel.implicitWidth + 40)
            height: 44
            pressAction: function() { errorDialog.close() }
            Label { id: okLabel; text: S.ok; font.pixelSize: 15; font.bold: true }
        }
    }
}
