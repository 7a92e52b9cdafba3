import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.PrinterSettings

// Paper width and code table. The block takes both from the settings holder once the holder has
// read what is stored, and keeps its own selection afterwards; every change goes to the holder,
// which stores it. Until then nothing can be chosen or saved: the holder's defaults are not the
// stored choice and must not be written over it.
SettingsCard {
    id: root
    objectName: "escPosSettingsSection"
    readonly property var settings: app.settingsPageBloc
    readonly property bool wide: width >= 800
    readonly property bool sideBySide: width >= 600
    // The stored value of the selected paper size.
    property int paperSize: 3
    property string codeTableText: ""
    // The stored values have been taken from the holder.
    property bool taken: false
    // What this block is waiting for the holder to store.
    property bool savingPaperSize: false
    property bool savingCodeTable: false

    padding: wide ? 24 : 16

    function normalisedPageSize(value) { return value === 1 || value === 2 ? value : 3 }

    function takeStored() {
        if (root.taken || !root.settings.storedRead)
            return
        root.codeTableText = root.settings.globalCodeTable
        root.paperSize = root.normalisedPageSize(root.settings.pageSize)
        root.taken = true
    }

    function changePaperSize(value) {
        if (!root.taken) return
        root.paperSize = value
        root.savingPaperSize = true
        root.settings.changePageSize(value)
    }

    function save() {
        if (!root.taken) return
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

    Component.onCompleted: takeStored()

    Connections {
        target: root.settings
        function onStateChanged() { root.takeStored() }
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
            enabled: root.taken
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
