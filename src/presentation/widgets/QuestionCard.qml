import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// The one look of a yes-or-no question, in a dialog or laid over a panel, at every window size:
// an icon in a tinted circle, the question, a line that explains it, and the two answers side
// by side sharing the width. The safe answer is the quiet, outlined one on the left; the answer
// that acts is filled on the right, red when it cannot be undone.
//
// The keyboard is on the safe answer as soon as the question shows, goes round the two answers
// and nowhere else, and Escape gives the safe answer. Closed, the question hands the keyboard
// back to the control that had it, where that is still there to take it.
Column {
    id: card
    // An icon name or SVG path; empty: no icon.
    property string icon: ""
    property string title: ""
    property string message: ""
    property string yesText: S.yes
    property string noText: S.no
    property string yesObjectName: "questionYes"
    property string noObjectName: "questionNo"
    property bool destructive: true
    property bool canAnswer: true
    property bool busy: false
    readonly property bool dark: Material.theme === Material.Dark
    // What the question is about (a name, a list), between the question and the answers.
    property alias details: detailsColumn.data

    signal yes()
    signal no()

    // The control that had the keyboard when the question came, to have it back afterwards. A
    // dialog sets it as it starts to open, before it takes the keyboard itself.
    property Item keysBefore: null

    // Puts the keyboard on the safe answer.
    function takeKeyboard() {
        if (!card.visible) return
        const before = card.Window.activeFocusItem
        if (!card.keysBefore && before && !card.holds(before))
            card.keysBefore = before
        answers.focusCancel()
    }
    function holds(item) {
        for (let at = item; at; at = at.parent)
            if (at === card) return true
        return false
    }

    // Once whoever shows the question has finished showing it.
    onVisibleChanged: {
        if (visible) {
            Qt.callLater(card.takeKeyboard)
            return
        }
        const back = card.keysBefore
        card.keysBefore = null
        // Unless the answer has put the keyboard somewhere itself.
        const focus = card.Window.activeFocusItem
        if (back && back.visible && back.enabled && (!focus || !focus.parent || card.holds(focus)))
            back.forceActiveFocus()
    }

    spacing: 12

    QuestionHeading {
        width: parent.width
        icon: card.icon
        title: card.title
        message: card.message
        destructive: card.destructive
    }
    Column {
        id: detailsColumn
        width: parent.width
        spacing: 8
        visible: children.length > 0
    }
    // A little more room above the answers than between the lines of the question.
    Item { width: 1; height: 4 }
    DialogButtons {
        id: answers
        width: parent.width
        fill: true
        ring: true
        acceptText: card.yesText
        acceptObjectName: card.yesObjectName
        acceptColor: card.destructive ? WidgetPalette.redFill : WidgetPalette.green
        cancelText: card.noText
        cancelObjectName: card.noObjectName
        canAccept: card.canAnswer && !card.busy
        canCancel: !card.busy
        busy: card.busy
        onAccept: card.yes()
        onCancel: card.no()
    }
}
