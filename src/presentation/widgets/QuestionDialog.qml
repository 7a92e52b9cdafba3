import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// A yes-or-no question as a dialog in the middle of the window (see QuestionCard). The safe
// answer, Escape and a tap outside only close it; the other answer closes it and says yes.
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
    signal confirmed()

    preferredWidth: 400
    centred: true
    showClose: false
    topPadding: 24
    padding: 24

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
