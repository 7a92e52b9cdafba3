import QtQuick
import QtQuick.Controls.Material

// The printer settings: the receipt printer, the paper width and code table, and the test
// print.
Column {
    id: root
    objectName: "printerSettingsWidget"
    spacing: width >= 800 ? 32 : 24

    PrinterListSection { width: root.width }
    EscPosSettingsSection { width: root.width }
    TestPrintSection { width: root.width }
}
