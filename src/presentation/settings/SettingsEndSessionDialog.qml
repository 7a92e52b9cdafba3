import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// Asks before the session ends; a tap outside closes it. The sidebar's form has two buttons
// side by side, Cancel filled green; the narrow menu's two full-width buttons, Cancel outlined.
DialogFrame {
    id: root
    // "sidebar" or "menu".
    property string layout: "sidebar"

    title: S.endThisSession
    preferredWidth: layout === "menu" ? 360 : 420
    centred: true
    destroyOnClose: false

    function endSession() {
        close()
        // The session ends through the root view once the sign-in feature provides it.
        if (typeof app.endSession === "function") app.endSession()
    }

    Column {
        objectName: "endSessionDialog"
        width: parent.width
        spacing: 16
        Label {
            width: parent.width
            text: S.areYouSureToEndYourSession
            wrapMode: Text.Wrap
            font.pixelSize: 15
            color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.75)
        }
        Row {
            visible: root.layout === "sidebar"
            anchors.right: parent.right
            spacing: 10
            CustomFilledButton {
                objectName: "endSessionCancel"
                width: 120
                height: 40
                backgroundColor: WidgetPalette.green
                pressAction: function() { root.close() }
                Label { text: S.cancel; font.pixelSize: 15 }
            }
            CustomFilledButton {
                objectName: "endSessionYes"
                width: 120
                height: 40
                backgroundColor: WidgetPalette.redFill
                pressAction: function() { root.endSession() }
                Label { text: S.yes; font.pixelSize: 15; font.bold: true }
            }
        }
        Column {
            visible: root.layout === "menu"
            width: parent.width
            spacing: 10
            CustomOutlinedButton {
                objectName: "endSessionCancel"
                width: parent.width
                height: 44
                foregroundColor: WidgetPalette.onSurface(root.dark)
                borderSideColor: WidgetPalette.withAlpha(WidgetPalette.grey, 0.6)
                borderSideWidth: 1
                pressAction: function() { root.close() }
                Label { text: S.cancel; font.pixelSize: 15 }
            }
            CustomFilledButton {
                objectName: "endSessionYes"
                width: parent.width
                height: 44
                backgroundColor: WidgetPalette.redFill
                pressAction: function() { root.endSession() }
                Label { text: S.yes; font.pixelSize: 15; font.bold: true }
            }
        }
    }
}
