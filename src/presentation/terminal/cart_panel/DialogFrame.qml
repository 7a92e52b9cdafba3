import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// The card of the cart's dialogs: modal, at the top centre of the window, a title with a close
// button above the content. It destroys itself once closed.
Popup {
    id: frame
    property string title: ""
    property real preferredWidth: 440
    default property alias content: body.data
    readonly property bool dark: Material.theme === Material.Dark

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(preferredWidth, (parent ? parent.width : preferredWidth) - 24)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent && parent.height > 700 ? 48 : 12
    padding: 20
    topPadding: 12
    onClosed: frame.destroy()

    background: Rectangle {
        radius: 16
        color: WidgetPalette.card(frame.dark)
        border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
        border.width: 0.5
    }

    contentItem: Column {
        // Found by tests and screen readers as "<dialog>Body".
        objectName: frame.objectName + "Body"
        spacing: 12
        Item {
            width: parent.width
            height: 44
            Label {
                objectName: "dialogTitle"
                anchors.left: parent.left
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                text: frame.title
                elide: Text.ElideRight
                font.pixelSize: 18
                font.bold: true
            }
            ToolButton {
                id: closeButton
                objectName: "dialogClose"
                Accessible.name: S.close
                anchors.right: parent.right
                anchors.rightMargin: -8
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.NoFocus
                onClicked: frame.close()
                SvgGenImage {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    path: "close"
                    color: WidgetPalette.onSurface(frame.dark)
                }
            }
        }
        Column {
            id: body
            width: parent.width
            spacing: 12
        }
    }
}
