import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages
import Kelvu.CartPanel

// Hides a rejected order from the history at once, with its own holder; disabled while it
// runs. A failed hide says so and the button is usable again.
CustomOutlinedButton {
    id: button
    property string orderId: ""
    readonly property var remover: holder.bloc
    readonly property bool removing: remover !== null && remover.isRemoving

    objectName: "removeOrderButton"
    // As wide as its word needs ("Olib tashlash"), 70 at least.
    leftPadding: 8
    rightPadding: 8
    implicitWidth: Math.max(70, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 56
    borderSideWidth: 1
    borderSideColor: WidgetPalette.withAlpha(WidgetPalette.red, 0.6)
    pressAction: removing ? null : function() { button.remover.remove(button.orderId) }

    RegistryBloc {
        id: holder
        kind: "orderRemove"
    }
    Connections {
        target: button.remover
        function onStateChanged() {
            if (button.remover.errorMessage !== "")
                CustomNotification.showError(button, button.remover.errorMessage)
        }
    }

    Column {
        spacing: 2
        SvgGenImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 22
            height: 22
            path: "assets/icons/delete.svg"
            color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: S.remove
            font.pixelSize: 12
            color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
        }
    }
}
