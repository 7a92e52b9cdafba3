import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// Asks before the session ends; a tap outside closes it. The sidebar's form has two buttons
// side by side, the narrow menu's two full-width buttons.
Popup {
    id: root
    // "sidebar" or "menu".
    property string layout: "sidebar"
    readonly property bool dark: Material.theme === Material.Dark

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(layout === "menu" ? 360 : 420, (parent ? parent.width : 420) - 32)
    modal: true
    focus: true
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }
    dim: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    background: Rectangle {
        radius: 16
        color: WidgetPalette.card(root.dark)
        layer.enabled: true
        layer.effect: ElevationShadow { elevation: 6 }
    }

    function endSession() {
        close()
        // The session ends through the root view once the sign-in feature provides it.
        if (typeof app.endSession === "function") app.endSession()
    }

    contentItem: Column {
        objectName: "endSessionDialog"
        spacing: 16
        Label {
            width: root.availableWidth
            text: S.endThisSession
            wrapMode: Text.Wrap
            font.pixelSize: 20
            font.bold: true
            color: WidgetPalette.onSurface(root.dark)
        }
        Label {
            width: root.availableWidth
            text: S.areYouSureToEndYourSession
            wrapMode: Text.Wrap
            font.pixelSize: 15
            color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.75)
        }
        Item { width: 1; height: 4 }
        Row {
            visible: root.layout === "sidebar"
            anchors.right: parent.right
            spacing: 12
            CustomFilledButton {
                objectName: "endSessionCancel"
                width: 120
                height: 40
                backgroundColor: WidgetPalette.green
                pressAction: function() { root.close() }
                Label { text: S.cancel; color: "#FFFFFF"; font.pixelSize: 14; font.weight: Font.Medium }
            }
            CustomFilledButton {
                objectName: "endSessionYes"
                width: 120
                height: 40
                backgroundColor: WidgetPalette.red
                pressAction: function() { root.endSession() }
                Label { text: S.yes; color: "#FFFFFF"; font.pixelSize: 14; font.weight: Font.Medium }
            }
        }
        Column {
            visible: root.layout === "menu"
            width: root.availableWidth
            spacing: 10
            CustomOutlinedButton {
                objectName: "endSessionCancel"
                width: parent.width
                height: 44
                foregroundColor: WidgetPalette.onSurface(root.dark)
                borderSideColor: WidgetPalette.withAlpha(WidgetPalette.grey, 0.6)
                borderSideWidth: 1
                pressAction: function() { root.close() }
                Label { text: S.cancel; font.pixelSize: 14; font.weight: Font.Medium }
            }
            CustomFilledButton {
                objectName: "endSessionYes"
                width: parent.width
                height: 44
                backgroundColor: WidgetPalette.red
                pressAction: function() { root.endSession() }
                Label { text: S.yes; color: "#FFFFFF"; font.pixelSize: 14; font.weight: Font.Medium }
            }
        }
    }
}
