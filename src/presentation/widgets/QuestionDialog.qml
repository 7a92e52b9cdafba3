import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// A yes-or-no question as a dialog in the middle of the window (see QuestionCard). The safe
// answer, Escape and a tap outside only close it; the other answer closes it and says yes.
// Asked over another dialog (`over`), it stands in that one's place while it is asked: the
// dialog beneath is hidden, so that no part of it shows around the question.
DialogFrame {
    id: dialog
    property alias icon: card.icon
    property alias question: card.title
    property alias message: card.message
    property alias yesText: card.yesText
    property alias noText: card.noText
    property alias yesObjectName: card.yesObjectName
    property alias noObjectName: card.noObjectName
    property alias destructive: card.destructive
    property alias details: card.details
    // The dialog, or the card of one, that the question is asked over.
    property QtObject over: null
    signal confirmed()

    preferredWidth: 400
    centred: true
    showClose: false
    accessibleName: card.title
    topPadding: 24
    padding: 24

    onAboutToShow: card.keysBefore = parent ? parent.Window.activeFocusItem : null

    Binding {
        target: dialog.over
        when: dialog.over !== null && dialog.visible
        property: "opacity"
        value: 0
    }

    QuestionCard {
        id: card
        // Found by tests and screen readers by the dialog's own name.
        objectName: dialog.objectName
        width: parent.width
        onNo: dialog.close()
        onYes: {
            dialog.close()
            dialog.confirmed()
        }
    }
}
