import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// The card every dialog of the application is drawn in: modal over a dimmed window, at the top
// centre (or the centre) of the window, a title with a close button above the content. A dialog
// made for one showing destroys itself once closed.
Popup {
    id: frame
    property string title: ""
    // What a screen reader calls the dialog: its title, or the question a dialog asks.
    property string accessibleName: title
    property real preferredWidth: 440
    property bool showClose: true
    property bool centred: false
    property bool destroyOnClose: true
    default property alias content: body.data
    readonly property bool dark: Material.theme === Material.Dark

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(preferredWidth, (parent ? parent.width : preferredWidth) - 24)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: !parent ? 0 : centred ? Math.max(12, Math.round((parent.height - height) / 2))
                             : parent.height > 700 ? 48 : 12
    padding: 20
    topPadding: 12
    onClosed: if (destroyOnClose) frame.destroy()

    // The dialog on the accessibility bus is the popup's own item: named as a page is named.
    Binding {
        target: frame.contentItem ? frame.contentItem.parent : null
        property: "title"
        value: frame.accessibleName
    }

    Overlay.modal: Rectangle { color: WidgetPalette.scrim(frame.dark) }
    Overlay.modeless: Rectangle { color: WidgetPalette.scrim(frame.dark) }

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
            height: titleLabel.lineCount > 1 ? titleLabel.implicitHeight + 8 : 44
            visible: frame.title !== "" || frame.showClose
            Label {
                id: titleLabel
                objectName: "dialogTitle"
                anchors.left: parent.left
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                text: frame.title
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 18
                font.bold: true
                color: WidgetPalette.onSurface(frame.dark)
            }
            ToolButton {
                id: closeButton
                objectName: "dialogClose"
                visible: frame.showClose
                width: visible ? implicitWidth : 0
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
