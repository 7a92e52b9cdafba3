import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// Shows a stored order's receipt in a modal dialog at the top centre of the window; a tap
// outside it or Close closes it. Each opening loads the order anew.
//   OrderListChequeDialog { id: receipt }   ...   receipt.show(orderId)
Popup {
    id: dialog
    objectName: "orderListChequeDialog"
    property string orderId: ""
    readonly property var view: loader.item

    function show(id) {
        orderId = id
        open()
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    // The keyboard comes along, or Escape would reach the field left under the dialog and not
    // close it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // The control the keys came from (a list row, a field) has them back once it closes.
    property Item keysBefore: null
    onAboutToShow: keysBefore = parent ? parent.Window.activeFocusItem : null
    onClosed: {
        if (keysBefore && keysBefore.visible && keysBefore.activeFocusOnTab)
            keysBefore.forceActiveFocus()
        keysBefore = null
    }
    padding: 0
    background: null
    Overlay.modal: Rectangle { color: WidgetPalette.scrim(app.theme.isDarkTheme) }
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: 16
    width: parent ? Math.min(500, parent.width - 16) : 500
    height: parent ? Math.min(flick.contentHeight, parent.height - 32) : 600

    contentItem: Flickable {
        id: flick
        clip: true
        contentWidth: width
        contentHeight: loader.item ? loader.item.implicitHeight + 8 : 0
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Loader {
            id: loader
            width: flick.width
            active: dialog.opened || dialog.visible
            sourceComponent: OrderListCheque {
                width: flick.width
                orderId: dialog.orderId
                onCloseRequested: dialog.close()
            }
        }
    }
}
