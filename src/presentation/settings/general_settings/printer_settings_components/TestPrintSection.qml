import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.Receipts
import Kelvu.PrinterSettings

// Prints one of two sample receipts on the chosen printer, to check the printer, the paper
// size and the code table. Collapsed at first; each language prints on its own, one print of
// it at a time.
SettingsCard {
    id: root
    objectName: "testPrintSection"
    readonly property var settings: app.settingsPageBloc
    readonly property string printerName: settings ? settings.printer : ""
    readonly property bool wide: width >= 800
    readonly property bool sideBySide: width >= 600
    property bool expanded: false
    readonly property alias englishPrinting: englishPrinter.busy
    readonly property alias russianPrinting: russianPrinter.busy

    padding: wide ? 24 : 16
    implicitHeight: header.height + body.height + 2 * padding

    function printSample(printer, english) {
        if (root.printerName === "") {
            CustomNotification.showError(root, S.pleaseSelectAPrinterFirst)
            return
        }
        printer.print(english ? TestDataGenerator.englishTestOrder()
                              : TestDataGenerator.russianTestOrder(), root.printerName)
    }

    // Each language's latest print is told in one notice, in place of what its last print said.
    ReceiptPrinter {
        id: englishPrinter
        readonly property string topic: "testPrint_en"
        terminalWatcher: app.terminalWatcherBloc
        onPrinted: CustomNotification.showSuccess(root, S.englishTestReceiptPrintedSuccessfully, topic)
        onRefused: CustomNotification.showError(root, S.failedToPrintEnglishTestReceipt, topic)
        onFailed: error => CustomNotification.showError(root, S.failedToPrintEnglishTestReceiptE(error), topic)
    }
    ReceiptPrinter {
        id: russianPrinter
        readonly property string topic: "testPrint_ru"
        terminalWatcher: app.terminalWatcherBloc
        onPrinted: CustomNotification.showSuccess(root, S.russianTestReceiptPrintedSuccessfully, topic)
        onRefused: CustomNotification.showError(root, S.failedToPrintRussianTestReceipt, topic)
        onFailed: error => CustomNotification.showError(root, S.failedToPrintRussianTestReceiptE(error), topic)
    }

    // The whole header opens and closes the section, as its subtitle says: a tap anywhere on
    // it, or Space on it from the keyboard.
    AbstractButton {
        id: header
        objectName: "testPrintHeader"
        width: parent.width
        height: headerContent.implicitHeight
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        text: S.testPrint
        Accessible.description: headerContent.subtitle
        onClicked: root.expanded = !root.expanded
        background: Rectangle {
            radius: 8
            color: "transparent"
            border.width: header.visualFocus ? 2 : 0
            border.color: root.Material.primary
        }
        contentItem: SectionHeader {
            id: headerContent
            wide: root.wide
            icon: "assets/icons/print.svg"
            title: S.testPrint
            subtitle: root.expanded ? S.testYourReceiptPrinterWithSampleData
                                    : S.tapToTestYourReceiptPrinter
            PanelIcon {
                width: 28
                height: 28
                name: "expand_more"
                color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                rotation: root.expanded ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
            }
        }
    }

    Item {
        id: body
        objectName: "testPrintBody"
        anchors.top: header.bottom
        width: parent.width
        clip: true
        height: root.expanded ? cards.implicitHeight + cards.y : 0
        visible: height > 0
        Behavior on height { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

        GridLayout {
            id: cards
            y: root.wide ? 20 : 16
            width: parent.width
            columns: root.sideBySide ? 2 : 1
            columnSpacing: root.wide ? 24 : 16
            rowSpacing: 16

            TestPrintCard {
                objectName: "englishTest"
                Layout.fillWidth: true
                Layout.preferredWidth: root.sideBySide ? 1 : -1
                Layout.alignment: Qt.AlignTop
                wide: root.wide
                title: S.englishReceipt
                subtitle: S.testWithEnglishMenuItems
                buttonText: S.printTestEn
                previewLines: [["Coffee Americano × 2", "400,000 UZS"],
                               ["Croissant with Ham × 1", "180,000 UZS"],
                               ["Caesar Salad × 1", "270,000 UZS"]]
                printing: englishPrinter.busy
                canPrint: root.printerName !== ""
                onPrintRequested: root.printSample(englishPrinter, true)
            }
            TestPrintCard {
                objectName: "russianTest"
                Layout.fillWidth: true
                Layout.preferredWidth: root.sideBySide ? 1 : -1
                Layout.alignment: Qt.AlignTop
                wide: root.wide
                title: S.russianReceipt
                subtitle: S.testWithCyrillicCharacters
                buttonText: S.printTestRu
                previewLines: [["Борщ украинский × 1", "400,000 UZS"],
                               ["Котлета по-киевски × 1", "350,000 UZS"],
                               ["Салат Оливье × 2", "360,000 UZS"]]
                printing: russianPrinter.busy
                canPrint: root.printerName !== ""
                onPrintRequested: root.printSample(russianPrinter, false)
            }
        }
    }
}
