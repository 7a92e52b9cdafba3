import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// Asks before a customer is deleted; a tap outside or Cancel only closes it.
Popup {
    id: dialog
    objectName: "clientDeleteConfirmation"
    property string fullName: ""
    signal confirmed()
    // From the theme itself: an open popup does not follow a change of the window's theme.
    readonly property bool dark: app.theme.isDarkTheme
    Material.theme: dark ? Material.Dark : Material.Light

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    Overlay.modal: Rectangle { color: WidgetPalette.scrim(dialog.dark) }
    width: Overlay.overlay ? Math.min(420, Overlay.overlay.width - 32) : 420
    anchors.centerIn: Overlay.overlay
    background: Rectangle {
        radius: 16
        color: WidgetPalette.card(dialog.dark)
    }

    contentItem: ColumnLayout {
        spacing: 16
        RowLayout {
            spacing: 10
            ClientIcon {
                name: "warning"
                width: 26
                height: 26
                color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
            }
            Label {
                Layout.fillWidth: true
                text: S.deleteClient
                font.pixelSize: 18
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
        }
        Label {
            Layout.fillWidth: true
            text: S.deleteClientConfirmation
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "deletedName"
            Layout.fillWidth: true
            text: dialog.fullName
            font.pixelSize: 15
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 12
            Item { Layout.fillWidth: true }
            CustomOutlinedButton {
                objectName: "cancelDeleteButton"
                Layout.preferredHeight: 40
                Layout.preferredWidth: Math.max(96, implicitContentWidth + 32)
                foregroundColor: WidgetPalette.onSurface(dialog.dark)
                borderSideWidth: 1
                pressAction: function() { dialog.close() }
                ButtonContent { text: S.cancel; color: WidgetPalette.onSurface(dialog.dark) }
            }
            CustomFilledButton {
                objectName: "confirmDeleteButton"
                Layout.preferredHeight: 40
                Layout.preferredWidth: Math.max(96, implicitContentWidth + 32)
                backgroundColor: WidgetPalette.redFill
                pressAction: function() {
                    dialog.close()
                    dialog.confirmed()
                }
                ButtonContent { text: S.delete_ }
            }
        }
    }
}
