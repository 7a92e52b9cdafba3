import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// Asks before a customer is deleted; a tap outside or Cancel only close it.
QuestionDialog {
    id: dialog
    objectName: "clientDeleteConfirmation"
    property string fullName: ""
    // From the theme itself: an open popup does not follow a change of the window's theme.
    Material.theme: app.theme.isDarkTheme ? Material.Dark : Material.Light
    destroyOnClose: false
    icon: "warning"
    question: S.deleteClient
    message: S.deleteClientConfirmation
    yesText: S.delete_
    noText: S.cancel
    yesObjectName: "confirmDeleteButton"
    noObjectName: "cancelDeleteButton"
    details: Label {
        objectName: "deletedName"
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignHCenter
        text: dialog.fullName
        font.pixelSize: 15
        font.weight: Font.Bold
        wrapMode: Text.Wrap
    }
}
