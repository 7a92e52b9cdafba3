import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages
import Kelvu.CartPanel
import Kelvu.SubmitOrder
import "qrc:/presentation/terminal/cart_panel"

// How much is paid with each chosen method: the paid sum against the total as a lack, change
// or surplus, and Confirm only for a split that can be stored. Enter in a field confirms too.
DialogFrame {
    id: dialog
    objectName: "orderPriceAmountForm"
    property var flow: null
    property real total: 0
    property bool hasClient: false
    property real clientBalance: 0
    readonly property alias form: form

    title: S.paymentByMethods
    preferredWidth: 500

    function money(x) { return Format.money(x) }
    function confirm() {
        if (form.confirm()) dialog.close()
    }
    function stopWriting() {
        form.writingStopped()
        catcher.forceActiveFocus()
    }

    PaymentAmountsForm {
        id: form
        total: dialog.total
        hasClient: dialog.hasClient
        clientBalance: dialog.clientBalance
        flow: dialog.flow
        // A price the synchronisation changed while the cashier counts the money: the total
        // above moves, and the cashier is told so.
        onCartTotalChanged: function(was, now) {
            CustomNotification.showWarning(dialog, S.totalChangedWhileOpen(was, now))
        }
        onAmountTooLarge: CustomNotification.showError(dialog, S.amountTooLarge)
    }
    // Once open, the first field takes the keyboard, unless the cashier tapped into a field
    // while the form was still opening: what they type there stays there.
    onOpened: {
        for (let i = 0; i < fields.count; ++i) {
            const item = fields.itemAt(i)
            if (item && item.field.activeFocus)
                return
        }
        const first = fields.itemAt(0)
        if (first) first.field.forceActiveFocus()
    }

    Item {
        width: parent.width
        implicitHeight: body.implicitHeight

        // A tap beside the fields ends the editing.
        MouseArea {
            id: catcher
            anchors.fill: parent
            activeFocusOnTab: false
            onPressed: function(mouse) { dialog.stopWriting(); mouse.accepted = false }
        }

        ColumnLayout {
            id: body
            width: parent.width
            spacing: 10

            Rectangle {
                objectName: "amountsClientBalance"
                visible: form.hasClient
                Layout.fillWidth: true
                implicitHeight: 44
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.6)
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    spacing: 8
                    SvgGenImage {
                        width: 20
                        height: 20
                        anchors.verticalCenter: parent.verticalCenter
                        path: "qrc:/presentation/client/icons/wallet.svg"
                        color: WidgetPalette.accentText(dialog.Material.theme === Material.Dark)
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: S.balance + ": " + Format.money(form.clientBalance)
                        font.pixelSize: 15
                        font.bold: true
                        color: form.clientBalance < 0 ? WidgetPalette.red : WidgetPalette.onSurface(dialog.dark)
                    }
                }
            }

            Label {
                text: S.totalToBePaid
                font.pixelSize: 13
                color: WidgetPalette.withAlpha(WidgetPalette.onSurface(dialog.dark), 0.7)
            }
            Label {
                objectName: "amountsTotal"
                // The cart as it is now: a price that changes while the form is open shows here.
                text: dialog.money(form.total)
                font.pixelSize: 22
                font.bold: true
            }

            Repeater {
                id: fields
                model: form.fields
                delegate: FormField {
                    id: amountField
                    objectName: "amountField_" + modelData.id
                    required property var modelData
                    readonly property var model: modelData
                    Layout.fillWidth: true
                    Layout.topMargin: index === 0 ? 6 : 0
                    required property int index
                    label: form.names[String(model.id)] || model.name
                    hintText: S.pleaseEnterTheAmountOfTheMoney
                    suffixText: S.uzs
                    suffixBoxed: true
                    // The last amount the field kept (without group commas), for a keystroke it
                    // refuses; one notice for a run of refused keystrokes.
                    property string lastKept: ""
                    property bool refusing: false
                    // The field groups the digits as every amount on the screen is written; the
                    // caret stays after the digit the cashier typed.
                    function show(kept, typed, caret) {
                        const shown = form.grouped(kept)
                        if (shown === field.text) return
                        field.text = shown
                        field.cursorPosition = form.caretAfterRegrouping(typed, caret, shown)
                    }
                    onEdit: function(text) {
                        let kept = form.filtered(form.ungrouped(text))
                        let caret = field.cursorPosition
                        if (!form.holds(kept)) {
                            if (!refusing) form.amountRefused()
                            refusing = true
                            kept = lastKept
                            caret = Math.max(0, caret - 1)
                        } else {
                            refusing = false
                        }
                        lastKept = kept
                        show(kept, text, caret)
                        form.amountChanged(model.id, kept)
                    }
                    // A text that changes other than by an edit (set from outside) is weighed
                    // like a typed one.
                    Connections {
                        target: amountField.field
                        function onTextChanged() {
                            const text = amountField.field.text
                            const plain = form.ungrouped(text)
                            if (plain === amountField.lastKept) return
                            const kept = form.filtered(plain)
                            if (kept !== plain || !form.holds(kept)) return
                            amountField.refusing = false
                            amountField.lastKept = kept
                            amountField.show(kept, text, amountField.field.cursorPosition)
                            form.amountChanged(amountField.model.id, kept)
                        }
                    }
                    onAccepted: dialog.confirm()
                    // Tab or a tap on a button leaves the field as surely as a tap beside it,
                    // and the cashier wants the change to hand back before pressing Confirm.
                    Connections {
                        target: amountField.field
                        function onActiveFocusChanged() {
                            if (!amountField.field.activeFocus) form.writingStopped()
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                ColumnLayout {
                    spacing: 2
                    Label {
                        text: S.paymentSum
                        font.pixelSize: 13
                        color: WidgetPalette.withAlpha(WidgetPalette.onSurface(dialog.dark), 0.7)
                    }
                    Label {
                        objectName: "amountsPaidSum"
                        text: dialog.money(form.paidSum)
                        font.pixelSize: 18
                        font.bold: true
                    }
                }
                // A long change wraps rather than push the form past its card.
                Label {
                    objectName: "amountsStatus"
                    Layout.alignment: Qt.AlignBottom
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.Wrap
                    visible: form.status !== "" && form.statusCurrent
                    text: (form.status === "lack" ? S.lack : form.status === "change" ? S.change : S.surplus)
                          + " " + dialog.money(form.statusDifference)
                    font.pixelSize: 15
                    font.bold: true
                    color: WidgetPalette.readable(form.status === "change" ? WidgetPalette.green
                                                                           : WidgetPalette.red,
                                                  dialog.dark)
                }
            }
            Label {
                objectName: "amountsInsufficientBalance"
                visible: form.balanceBroken
                Layout.fillWidth: true
                text: S.insufficientBalance
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 12
                Item { Layout.fillWidth: true }
                CustomOutlinedButton {
                    objectName: "amountsCancel"
                    Layout.preferredWidth: 120
                    Layout.preferredHeight: 46
                    pressAction: function() { dialog.close() }
                    Label { text: S.cancel; font.pixelSize: 15 }
                }
                CustomFilledButton {
                    id: confirmButton
                    objectName: "amountsConfirm"
                    Layout.preferredWidth: 140
                    Layout.preferredHeight: 46
                    backgroundColor: WidgetPalette.green
                    pressAction: form.canConfirm ? function() { dialog.confirm() } : null
                    Label {
                        text: S.confirm
                        font.pixelSize: 15
                        font.bold: true
                        // White would vanish on the pale fill of a split that cannot be stored.
                        color: confirmButton.enabled ? "#FFFFFF" : WidgetPalette.disabled(dialog.dark)
                    }
                }
            }
        }
    }

    // A change out of all proportion to the sale is stored only when the cashier says the
    // amount is right: asked as every question is, in the form's place.
    QuestionDialog {
        id: changeQuestion
        objectName: "changeQuestion"
        over: dialog
        // From the theme itself: an open popup does not follow a change of the window's theme.
        Material.theme: app.theme.isDarkTheme ? Material.Dark : Material.Light
        destroyOnClose: false
        // Nothing is lost by a yes: the sale is stored as the cashier counted it.
        destructive: false
        icon: "warning"
        question: form.questionedChange > 0 ? S.change + " " + dialog.money(form.questionedChange) : ""
        message: S.changeOutOfProportion
        yesObjectName: "changeYes"
        noObjectName: "changeNo"
        readonly property bool asked: form.questionedChange > 0
        onAskedChanged: asked ? open() : close()
        onConfirmed: if (form.confirmQuestionedChange()) dialog.close()
        // No, Escape or a tap beside it: the cashier corrects the amount.
        onClosed: {
            if (!asked) return
            form.dropQuestion()
            const first = fields.itemAt(0)
            if (first) first.field.forceActiveFocus()
        }
    }
}
