import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// Close, and REFUND unless the order was rejected by the server, is refunded already or is
// not loaded.
Row {
    id: root
    property bool invalidated: false
    property bool canRefund: true
    property var closeAction: null
    property var refundAction: null
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool refundShown: !invalidated && canRefund
    spacing: 8
    height: 40

    CustomOutlinedButton {
        objectName: "closeButton"
        width: root.refundShown ? (root.width - root.spacing) / 2 : root.width
        height: root.height
        foregroundColor: WidgetPalette.onSurface(root.dark)
        pressAction: root.closeAction
        Label { text: S.close; font.pixelSize: 14 }
    }
    CustomOutlinedButton {
        objectName: "refundButton"
        visible: root.refundShown
        width: (root.width - root.spacing) / 2
        height: root.height
        foregroundColor: WidgetPalette.red
        borderSideColor: WidgetPalette.withAlpha(WidgetPalette.red, 0.5)
        pressAction: root.refundAction
        Row {
            spacing: 6
            SvgGenImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                path: "close"
                color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: S.refund
                color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
    }
}
