import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// Cancel and the dialog's action, side by side at the end of a dialog: Cancel outlined, the
// action filled (green, or red for an action that cannot be undone).
Row {
    id: buttons
    property string acceptText: ""
    property string acceptObjectName: "acceptButton"
    property string cancelText: S.cancel
    property string cancelObjectName: "cancelButton"
    property color acceptColor: WidgetPalette.green
    property bool canAccept: true
    property bool canCancel: true
    property bool busy: false
    // Two buttons sharing the whole width, for narrow dialogs.
    property bool fill: false
    readonly property bool dark: Material.theme === Material.Dark
    signal cancel()
    signal accept()

    layoutDirection: Qt.RightToLeft
    spacing: 10
    topPadding: 4

    CustomFilledButton {
        objectName: buttons.acceptObjectName
        width: buttons.fill ? (buttons.width - buttons.spacing) / 2
                            : Math.max(120, acceptLabel.implicitWidth + 40)
        height: 44
        backgroundColor: buttons.acceptColor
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
        objectName: buttons.cancelObjectName
        width: buttons.fill ? (buttons.width - buttons.spacing) / 2
                            : Math.max(110, cancelLabel.implicitWidth + 40)
        height: 44
        foregroundColor: WidgetPalette.onSurface(buttons.dark)
        borderSideColor: WidgetPalette.withAlpha(WidgetPalette.grey, 0.6)
        borderSideWidth: 1
        pressAction: buttons.canCancel ? function() { buttons.cancel() } : null
        Label {
            id: cancelLabel
            text: buttons.cancelText
            font.pixelSize: 15
        }
    }
}
