import QtQuick
import Kelvu.Messages
import Kelvu.Widgets

// Asks before the session ends; Cancel, Escape or a tap outside only close it.
QuestionDialog {
    id: root
    objectName: "endSessionDialog"
    destroyOnClose: false
    icon: "logout"
    question: S.endThisSession
    message: S.areYouSureToEndYourSession
    yesText: S.yes
    noText: S.cancel
    yesObjectName: "endSessionYes"
    noObjectName: "endSessionCancel"

    // The session ends through the root view once the sign-in feature provides it.
    onConfirmed: if (typeof app.endSession === "function") app.endSession()
}
