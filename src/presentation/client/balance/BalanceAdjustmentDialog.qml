import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Clients
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// Adds funds to or withdraws funds from a customer's balance: one ledger entry against an
// account of the organisation (when it has any), signed by the staff member signed in.
// Enter in the amount or the comment submits; while the entry is written nothing more is sent.
Popup {
    id: dialog
    objectName: "balanceAdjustmentDialog"
    property string clientId: ""
    property bool adding: true
    signal succeeded()

    // From the theme itself: an open popup does not follow a change of the window's theme.
    readonly property bool dark: app.theme.isDarkTheme
    Material.theme: dark ? Material.Dark : Material.Light
    // The form of this opening; null while closed.
    property var form: null
    readonly property bool saving: form ? form.isSaving : false
    readonly property color tint: adding ? (dark ? "#4CAF50" : WidgetPalette.green) : WidgetPalette.red
    property int selectedAccount: -1

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    Overlay.modal: Rectangle { color: WidgetPalette.scrim(dialog.dark) }
    width: Overlay.overlay ? Math.min(450, Overlay.overlay.width - 32) : 450
    height: Overlay.overlay ? Math.min(content.implicitHeight, Overlay.overlay.height - 32) : content.implicitHeight
    anchors.centerIn: Overlay.overlay

    background: Rectangle {
        radius: 16
        color: WidgetPalette.card(dialog.dark)
    }

    // A new form, with its own holders, for every opening. Closed while its entry is written
    // (the close button, Escape), the form stays until the write has ended: the page is told of
    // the entry, or the failure is shown, whichever way the dialog went.
    Component {
        id: formComponent
        BalanceAdjustmentForm {
            id: opened
            property bool finished: false
            function finishIfLeft() {
                if (dialog.form === opened || opened.isSaving || opened.finished) return
                opened.finished = true
                opened.destroy()
            }
            onSaved: {
                dialog.succeeded()
                if (dialog.form === opened) dialog.close()
            }
            onNotice: (kind, message) => CustomNotification.showError(dialog.parent, message)
            onStateChanged: finishIfLeft()
        }
    }
    onAboutToShow: if (!form) form = formComponent.createObject(dialog)

    function submit() {
        if (!dialog.form || dialog.saving) return
        const watcher = app.terminalWatcherBloc
        const staffId = watcher && watcher.hasStaff === true ? watcher.staffId : -1
        dialog.form.submit(dialog.clientId, dialog.adding, amount.text, comment.text,
                           accounts.visible ? dialog.selectedAccount : -1, staffId)
    }

    onOpened: amount.field.forceActiveFocus()
    onClosed: {
        amount.text = ""
        comment.text = ""
        selectedAccount = -1
        const left = form
        form = null
        if (left) left.finishIfLeft()
    }

    contentItem: Flickable {
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 20
                Layout.bottomMargin: 12
                spacing: 12
                ClientIcon {
                    objectName: "directionIcon"
                    name: dialog.adding ? "trending_up" : "trending_down"
                    width: 26
                    height: 26
                    color: WidgetPalette.readable(dialog.tint, Material.theme === Material.Dark)
                }
                Label {
                    objectName: "dialogTitle"
                    Layout.fillWidth: true
                    text: dialog.adding ? S.addFunds : S.withdrawFunds
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                ToolButton {
                    objectName: "closeButton"
                    Accessible.name: S.close
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    padding: 10
                    contentItem: SvgGenImage { path: "close"; color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark) }
                    onClicked: dialog.close()
                }
            }
            Rectangle {
                Layout.fillWidth: true
                height: 1
                color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 20
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    ClientFormField {
                        id: amount
                        objectName: "amountField"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        label: S.amountIsRequired
                        hint: "0"
                        icon: dialog.adding ? "plus" : "remove"
                        inputMethodHints: Qt.ImhDigitsOnly
                        // Only digits go in: no sign, point or blank.
                        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                        errorText: dialog.form ? S.text(dialog.form.amountErrorKey) : ""
                        onSubmitted: dialog.submit()
                    }
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: amount.field.y
                        width: currency.implicitWidth + 24
                        height: 44
                        radius: 8
                        color: WidgetPalette.withAlpha(dialog.tint, 0.12)
                        Label {
                            id: currency
                            anchors.centerIn: parent
                            text: S.uzs
                            color: WidgetPalette.readable(dialog.tint, Material.theme === Material.Dark)
                            font.pixelSize: 14
                            font.weight: Font.Bold
                        }
                    }
                }

                // Only when the organisation has accounts.
                Column {
                    id: accounts
                    objectName: "accountSelector"
                    Layout.fillWidth: true
                    visible: dialog.form ? dialog.form.accounts.length > 0 : false
                    spacing: 4
                    Label {
                        text: S.accounts
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: WidgetPalette.withAlpha(WidgetPalette.onSurface(dialog.dark), 0.8)
                    }
                    DropDown {
                        id: accountCombo
                        objectName: "accountCombo"
                        width: parent.width
                        height: 44
                        leftPadding: 40
                        fill: dialog.dark ? "#333333" : "#F7F8F9"
                        error: accountError.visible
                        model: dialog.form ? dialog.form.accounts : []
                        textRole: "name"
                        valueRole: "id"
                        // What it shows follows the account chosen, never the index the drop-down
                        // gives itself when the accounts arrive: with none chosen it asks for one,
                        // as Save does.
                        chosenIndex: {
                            const list = dialog.form ? dialog.form.accounts : []
                            for (let i = 0; i < list.length; ++i)
                                if (list[i].id === dialog.selectedAccount) return i
                            return -1
                        }
                        // Read from the list the index was found in: the drop-down's own model
                        // can still be the one before the accounts arrived.
                        displayText: chosenIndex < 0
                                     ? (dialog.form && dialog.form.accountsLoading ? S.loadingPleaseWait : S.selectAccount)
                                     : dialog.form.accounts[chosenIndex].name
                        onActivated: (index) => dialog.selectedAccount = model[index].id
                        ClientIcon {
                            name: "bank"
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                        }
                    }
                    Label {
                        id: accountError
                        objectName: "accountError"
                        width: parent.width
                        visible: text !== ""
                        text: dialog.form ? S.text(dialog.form.accountErrorKey) : ""
                        color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
                        font.pixelSize: 12
                    }
                }

                Column {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        text: S.commentOptional
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: WidgetPalette.withAlpha(WidgetPalette.onSurface(dialog.dark), 0.8)
                    }
                    ScrollView {
                        width: parent.width
                        height: Math.min(Math.max(44, comment.implicitHeight), 86)
                        TextArea {
                            id: comment
                            cursorDelegate: TextCaret {}
                            objectName: "commentField"
                            // Named by the label above it, as the other fields of the form are.
                            Accessible.name: S.commentOptional
                            readonly property var field: comment
                            placeholderText: S.enterComment
                            placeholderTextColor: WidgetPalette.hint()
                            wrapMode: TextEdit.Wrap
                            font.pixelSize: 14
                            leftPadding: 40
                            topPadding: 12
                            bottomPadding: 12
                            // Enter sends the form, as on a phone's "send" key.
                            Keys.onReturnPressed: (event) => { event.accepted = true; dialog.submit() }
                            Keys.onEnterPressed: (event) => { event.accepted = true; dialog.submit() }
                            background: Rectangle {
                                radius: 8
                                color: dialog.dark ? "#333333" : "#F7F8F9"
                                border.width: comment.activeFocus ? 2 : 1
                                border.color: comment.activeFocus ? comment.Material.primary
                                                                  : WidgetPalette.withAlpha(WidgetPalette.divider(), 0.5)
                            }
                            ClientIcon {
                                name: "comment"
                                x: 12
                                y: 12
                                color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.bottomMargin: 20
                spacing: 12
                Item { Layout.fillWidth: true }
                CustomOutlinedButton {
                    objectName: "cancelButton"
                    Layout.preferredHeight: 44
                    Layout.preferredWidth: Math.max(100, implicitContentWidth + 32)
                    foregroundColor: WidgetPalette.onSurface(dialog.dark)
                    borderSideWidth: 1
                    pressAction: dialog.saving ? null : function() { dialog.close() }
                    ButtonContent { text: S.cancel; color: WidgetPalette.onSurface(dialog.dark) }
                }
                CustomFilledButton {
                    objectName: "saveButton"
                    Layout.preferredHeight: 44
                    Layout.preferredWidth: Math.max(100, implicitContentWidth + 32)
                    backgroundColor: dialog.adding ? dialog.Material.primary : WidgetPalette.redFill
                    pressAction: dialog.saving ? null : function() { dialog.submit() }
                    ButtonContent { text: S.save; busy: dialog.saving }
                }
            }
        }
    }
}
