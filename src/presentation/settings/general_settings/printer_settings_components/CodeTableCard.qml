import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.PrinterSettings

// The printer's code table: one of the offered tables, or a custom name through a dialog, and
// a Save button. Choosing changes only the text; Save hands it on.
SettingsCard {
    id: root
    objectName: "codeTableCard"
    property bool wide: false
    // The section's code-table text, edited here.
    property string codeTable: ""
    property var saveCallback: null
    signal codeTableEdited(string name)

    readonly property var offered: CodeTables.offered
    readonly property bool isCustom: offered.indexOf(codeTable) < 0
    readonly property var entries: offered.concat(["Custom"])

    padding: wide ? 24 : 16

    function showCustom() {
        customDialog.openWith(root.codeTable)
    }

    Column {
        width: parent.width
        spacing: 0

        RowLayout {
            width: parent.width
            spacing: 10
            PanelIcon {
                name: "code"
                color: WidgetPalette.accentText(Material.theme === Material.Dark)
                width: root.wide ? 24 : 20
                height: width
            }
            Label {
                Layout.fillWidth: true
                text: S.globalCodeTable
                font.pixelSize: root.wide ? 16 : 15
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                color: WidgetPalette.onSurface(root.dark)
            }
        }

        Item { width: 1; height: root.wide ? 16 : 12 }

        DropDown {
            id: selector
            objectName: "codeTableSelector"
            Accessible.name: S.codeTable
            // The dialog opens once the list has closed: the closing list hands the focus back
            // to the selector and would take it from the dialog's field.
            property bool customPending: false
            Connections {
                target: selector.popup
                function onClosed() {
                    if (!selector.customPending)
                        return
                    selector.customPending = false
                    root.showCustom()
                }
            }
            width: parent.width
            height: root.wide ? 48 : 44
            model: root.entries
            chosenIndex: root.isCustom ? root.entries.length - 1 : root.offered.indexOf(root.codeTable)
            displayText: root.isCustom ? (root.codeTable !== "" ? root.codeTable + "  (" + S.custom + ")"
                                                                : S.custom)
                                       : root.codeTable
            onActivated: index => {
                if (index === root.entries.length - 1) {
                    customPending = true
                    // The entry shown stays the table in force until the dialog stores another,
                    // also when it is cancelled.
                    showChosen()
                } else {
                    root.codeTableEdited(root.entries[index])
                }
            }
            delegate: ItemDelegate {
                required property var modelData
                required property int index
                objectName: "codeTable_" + modelData
                // Not drawn (the row below shows it): the name a screen reader reads the entry by.
                text: index === root.entries.length - 1 ? S.custom : modelData
                width: selector.width
                highlighted: selector.highlightedIndex === index
                contentItem: Row {
                    spacing: 10
                    PanelIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        name: index === root.entries.length - 1 ? "edit" : "text"
                        color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: index === root.entries.length - 1 ? S.custom : modelData
                        font.pixelSize: 14
                    }
                }
            }
        }

        Item { width: 1; height: root.wide ? 20 : 16 }

        CustomFilledButton {
            objectName: "saveCodeTable"
            width: parent.width
            height: root.wide ? 48 : 44
            pressAction: function() { if (typeof root.saveCallback === "function") root.saveCallback() }
            Row {
                spacing: 8
                PanelIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    name: "save"
                    color: "#FFFFFF"
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.save
                    color: "#FFFFFF"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    CustomCodeTableDialog {
        id: customDialog
        onSaved: name => root.codeTableEdited(name)
    }
}
