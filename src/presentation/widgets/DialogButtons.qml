import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// Cancel and the dialog's action, side by side at the end of a dialog: Cancel outlined on the
// left, the action filled on the right (green, or red for an action that cannot be undone).
// The keyboard meets them in the order they are drawn, Cancel first, and Escape on either is
// Cancel. Unless they share the width, they keep to its right end.
Item {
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
    // The two answers are all there is to press (a question): Tab goes round them and never
    // leaves them for what the question is asked over.
    property bool ring: false
    property alias spacing: row.spacing
    property alias topPadding: row.topPadding
    readonly property bool dark: Material.theme === Material.Dark
    readonly property real half: (width - spacing) / 2
    // Both as high as the taller label needs.
    readonly property real buttonHeight: Math.max(44, acceptLabel.implicitHeight + 16,
                                                  cancelLabel.implicitHeight + 16)
    signal cancel()
    signal accept()

    // Puts the keyboard on Cancel, the answer that changes nothing.
    function focusCancel() { cancelButton.forceActiveFocus() }
    function cancelOnEscape(event) {
        event.accepted = true
        if (buttons.canCancel) buttons.cancel()
    }

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.right: parent.right
        spacing: 10
        topPadding: 4

        CustomOutlinedButton {
            id: cancelButton
            objectName: buttons.cancelObjectName
            width: buttons.fill ? buttons.half : Math.max(110, cancelLabel.implicitWidth + 40)
            height: buttons.buttonHeight
            foregroundColor: WidgetPalette.onSurface(buttons.dark)
            borderSideColor: WidgetPalette.withAlpha(WidgetPalette.grey, 0.6)
            borderSideWidth: 1
            pressAction: buttons.canCancel ? function() { buttons.cancel() } : null
            KeyNavigation.tab: buttons.ring ? acceptButton : null
            KeyNavigation.backtab: buttons.ring ? acceptButton : null
            Keys.onEscapePressed: event => buttons.cancelOnEscape(event)
            Label {
                id: cancelLabel
                width: buttons.fill ? Math.min(implicitWidth, buttons.half - 24) : implicitWidth
                text: buttons.cancelText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 15
            }
        }
        CustomFilledButton {
            id: acceptButton
            objectName: buttons.acceptObjectName
            width: buttons.fill ? buttons.half : Math.max(120, acceptLabel.implicitWidth + 40)
            height: buttons.buttonHeight
            backgroundColor: buttons.acceptColor
            pressAction: buttons.canAccept ? function() { buttons.accept() } : null
            KeyNavigation.tab: buttons.ring ? cancelButton : null
            KeyNavigation.backtab: buttons.ring ? cancelButton : null
            Keys.onEscapePressed: event => buttons.cancelOnEscape(event)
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
    }
}
