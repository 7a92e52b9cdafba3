import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// Cancel and the dialog's action, side by side at the end of a dialog.
Row {
    id: buttons
    property string acceptText: ""
    property string acceptObjectName: "acceptButton"
    property bool canAccept: true
    property bool busy: false
    signal cancel()
    signal accept()

    layoutDirection: Qt.RightToLeft
    spacing: 10
    topPadding: 4

    CustomFilledButton {
        objectName: buttons.acceptObjectName
        width: Math.max(120, acceptLabel.implicitWidth + 40)
        height: 44
        pressAction: buttons.canAccept ? function() { buttons.accept() } : null
        Row {
            spacing: 8
            ProgressSpinner {
                visible: buttons.busy
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                id: acceptLabel
                text: buttons.acceptText
                font.pixelSize: 15
                font.bold: true
            }
        }
    }
    CustomOutlinedButton {
        objectName: "cancelButton"
        width: Math.max(110, cancelLabel.implicitWidth + 40)
        height: 44
        borderSideWidth: 1
        pressAction: function() { buttons.cancel() }
        Label {
            id: cancelLabel
            text: S.cancel
            font.pixelSize: 15
        }
    }
}
