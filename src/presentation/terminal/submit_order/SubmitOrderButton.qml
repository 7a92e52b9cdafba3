import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages
import Kelvu.HotKeys
import Kelvu.CartPanel

// The cart panel's submit button: the total, and the drawer on a press or Shift+Enter. While
// the order is stored or a line is being written it keeps its look but takes no press.
CustomFilledButton {
    id: button
    objectName: "submitOrderButton"
    property var cartBloc: app.cartWatcherBloc
    property var flow: null
    readonly property bool empty: !cartBloc || cartBloc.isEmpty
    readonly property bool busy: (flow && flow.storing) || (cartBloc && cartBloc.isLoadingLines)
    signal openRequested()

    function press() {
        if (empty || busy) return
        openRequested()
    }

    backgroundColor: WidgetPalette.green
    focusPolicy: Qt.NoFocus
    pressAction: empty ? null : function() { button.press() }
    Accessible.name: S.submitOrder

    HotKeyBinding {
        action: HotKeyBinding.MakeOrder
        onActivated: button.press()
    }

    // Both lines in the button's own text colour: white on the green, and the greyed text of a
    // button at rest while the cart is empty (the style would grey it twice), not white on its
    // pale grey.
    Column {
        spacing: 2
        Label {
            objectName: "cartTotal"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Format.money(button.cartBloc ? button.cartBloc.totalPrice : 0)
            font.pixelSize: 18
            font.bold: true
            color: button.Material.foreground
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: S.submitOrder
            font.pixelSize: 13
            font.bold: true
            color: button.Material.foreground
        }
    }
    BusyIndicator {
        objectName: "submitBusy"
        visible: button.busy
        running: visible
        width: 24
        height: 24
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        Material.accent: "#FFFFFF"
    }
}
