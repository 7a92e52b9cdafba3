import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.PrinterSettings

// Paper width and code table. The block takes both from the settings holder when it is made
// and keeps its own selection afterwards; every change goes to the holder, which stores it.
SettingsCard {
    id: root
    objectName: "escPosSettingsSection"
    readonly property var settings: app.settingsPageBloc
    readonly property bool wide: width >= 800
    readonly property bool sideBySide: width >= 600
    // The stored value of the selected paper size.
    property int paperSize: 3
    property string codeTableText: ""
    // What this block is waiting for the holder to store.
    property bool savingPaperSize: false
    property bool savingCodeTable: false

    padding: wide ? 24 : 16

    function normalisedPageSize(value) { return value === 1 || value === 2 ? value : 3 }

    function changePaperSize(value) {
        root.paperSize = value
        root.savingPaperSize = true
        root.settings.changePageSize(value)
    }

    function save() {
        const problem = codeTableText === "" ? S.enterACodeTable
                      : !CodeTables.isKnown(codeTableText) ? S.unknownCodeTable(codeTableText)
                      : ""
        if (problem !== "") {
            CustomNotification.showError(root, problem)
            return
        }
        root.savingCodeTable = true
        root.settings.changeGlobalCodeTable(codeTableText)
    }

    Component.onCompleted: {
        codeTableText = settings.globalCodeTable
        paperSize = normalisedPageSize(settings.pageSize)
    }

    Connections {
        target: root.settings
        function onWritten() {
            if (root.savingCodeTable && root.settings.globalCodeTable === root.codeTableText) {
                root.savingCodeTable = false
                CustomNotification.showSuccess(root, S.printerSettingsSavedSuccessfully)
            }
            if (root.savingPaperSize && root.settings.pageSize === root.paperSize)
                root.savingPaperSize = false
        }
        function onWriteFailed() {
            if (!root.savingCodeTable && !root.savingPaperSize)
                return
            CustomNotification.showError(root, S.settingNotSaved)
            // The holder keeps what is stored; so does the selection.
            if (root.savingPaperSize)
                root.paperSize = root.normalisedPageSize(root.settings.pageSize)
            root.savingCodeTable = false
            root.savingPaperSize = false
        }
    }

    Column {
        width: parent.width
        spacing: root.wide ? 20 : 16

        EscPosSectionHeader {
            width: parent.width
            wide: root.wide
        }

        GridLayout {
            width: parent.width
            columns: root.sideBySide ? 2 : 1
            columnSpacing: root.wide ? 24 : 16
            rowSpacing: 16

            PaperSizeCard {
                Layout.fillWidth: true
                Layout.fillHeight: root.sideBySide
                Layout.preferredWidth: root.sideBySide ? 1 : -1
                Layout.alignment: Qt.AlignTop
                wide: root.sideBySide && root.wide
                paperSize: root.paperSize
                changeCallback: value => root.changePaperSize(value)
            }
            CodeTableCard {
                Layout.fillWidth: true
                Layout.preferredWidth: root.sideBySide ? 1 : -1
                Layout.alignment: Qt.AlignTop
                wide: root.sideBySide && root.wide
                codeTable: root.codeTableText
                onCodeTableEdited: name => root.codeTableText = name
                saveCallback: function() { root.save() }
            }
        }
    }
}
