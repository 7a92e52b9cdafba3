import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.PrinterSettings

// Asks for a code table the list does not offer. Only letters, digits, "-" and "_" can be
// typed; a name the printer profile does not know is refused here, before it is ever stored.
DialogFrame {
    id: dialog
    objectName: "customCodeTableDialog"
    signal saved(string name)

    title: S.customCodeTable
    preferredWidth: 420
    centred: true
    destroyOnClose: false

    function openWith(name) {
        field.text = name
        field.errorText = ""
        open()
        field.forceActiveFocus()
    }

    // The problem with the name, or "" when it can be saved.
    function problemWith(name) {
        if (name === "")
            return S.enterACodeTable
        if (!CodeTables.isKnown(name))
            return S.unknownCodeTable(name)
        return ""
    }

    function trySave() {
        const problem = problemWith(field.text)
        field.errorText = problem
        if (problem !== "")
            return
        dialog.saved(field.text)
        dialog.close()
    }

    ColumnLayout {
        width: parent.width
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: S.enterACustomCharacterEncoding
            wrapMode: Text.Wrap
            font.pixelSize: 14
        }
        Label {
            Layout.fillWidth: true
            Layout.bottomMargin: -8
            text: S.codeTable
            font.pixelSize: 12
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        }
        TextField {
            id: field
            cursorDelegate: TextCaret {}
            objectName: "customCodeTableField"
            property string errorText: ""
            Layout.fillWidth: true
            placeholderText: S.egCp866Utf8
            Accessible.name: S.codeTable
            leftPadding: 40
            topPadding: 10
            bottomPadding: 10
            selectByMouse: true
            placeholderTextColor: WidgetPalette.hint()
            background: Rectangle {
                implicitHeight: 40
                radius: 8
                color: WidgetPalette.card(dialog.dark)
                border.width: field.errorText !== "" || field.activeFocus ? 2 : 1
                border.color: field.errorText !== "" ? WidgetPalette.red
                            : field.activeFocus ? WidgetPalette.green
                            : WidgetPalette.withAlpha(WidgetPalette.grey, 0.5)
            }
            onTextEdited: {
                const kept = text.replace(/[^A-Za-z0-9_-]/g, "")
                if (kept !== text) {
                    const cursor = cursorPosition - (text.length - kept.length)
                    text = kept
                    cursorPosition = Math.max(0, cursor)
                }
                errorText = ""
            }
            onAccepted: dialog.trySave()
            PanelIcon {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                name: "text"
                color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
            }
        }
        Label {
            objectName: "customCodeTableError"
            visible: field.errorText !== ""
            Layout.fillWidth: true
            Layout.topMargin: -8
            text: field.errorText
            color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }

    DialogButtons {
        anchors.right: parent.right
        acceptText: S.save
        acceptObjectName: "customCodeTableSave"
        cancelObjectName: "customCodeTableCancel"
        onCancel: dialog.close()
        onAccept: dialog.trySave()
    }
}
