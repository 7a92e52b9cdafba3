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
    // Two buttons sharing the whole width, for narrow dialogs; a label longer than its half
    // takes a second line.
    property bool fill: false
    readonly property bool dark: Material.theme === Material.Dark
    readonly property real half: (width - spacing) / 2
    // Both as high as the taller label needs.
    readonly property real buttonHeight: Math.max(44, acceptLabel.implicitHeight + 16,
                                                  cancelLabel.implicitHeight + 16)
    signal cancel()
    signal accept()

    layoutDirection: Qt.RightToLeft
    spacing: 10
    topPadding: 4

    CustomFilledButton {
        objectName: buttons.acceptObjectName
        width: buttons.fill ? buttons.half : Math.max(120, acceptLabel.implicitWidth + 40)
        height: buttons.buttonHeight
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
                width: buttons.fill ? Math.min(implicitWidth, buttons.half - 24 - (buttons.busy ? 24 : 0))
                                    : implicitWidth
                text: buttons.acceptText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 15
                font.bold: true
            }
        }
    }
    CustomOutlinedButton {
        objectName: buttons.cancelObjectName
        width: buttons.fill ? buttons.half : Math.max(110, cancelLabel.implicitWidth + 40)
        height: buttons.buttonHeight
        foregroundColor: WidgetPalette.onSurface(buttons.dark)
        borderSideColor: WidgetPalette.withAlpha(WidgetPalette.grey, 0.6)
        borderSideWidth: 1
        pressAction: buttons.canCancel ? function() { buttons.cancel() } : null
        Label {
            id: cancelLabel
            width: buttons.fill ? Math.min(implicitWidth, buttons.half - 24) : implicitWidth
            text: buttons.cancelText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 15
        }
    }
}
