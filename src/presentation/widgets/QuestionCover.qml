import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// A yes-or-no question about what a panel shows (a cart line, a receipt), asked while `asked`
// is true: as every question is asked, a dialog in the middle of the dimmed window (see
// QuestionDialog), the safe answer quiet and the other red. The screen that asks decides when
// it goes; the answers, Escape and a tap beside it only say yes or no. An open popup does not
// follow a change of the window's theme: the screen gives it the theme of what it asks about.
QuestionDialog {
    id: cover
    property bool asked: false
    // What the question is about (the line it would delete, say), under the question.
    property string detail: ""
    property bool answered: false

    signal yes()
    signal no()

    // Asked once there is a window to ask it in.
    readonly property bool shown: asked && parent !== null && parent.Window.window !== null

    destroyOnClose: false
    message: detail
    yesObjectName: "coverYes"
    noObjectName: "coverNo"

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onAboutToShow: answered = false
    onConfirmed: {
        answered = true
        yes()
    }
    // No, Escape or a tap beside it, while the screen still asks.
    onClosed: if (asked && !answered) no()
}
