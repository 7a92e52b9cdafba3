import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// The selected buyer's lines, newest first and numbered from 1; the empty cart; the clear-cart
// and the delete-line questions over the lines.
Item {
    id: list
    required property var panel
    readonly property var cart: panel.cartBloc
    readonly property bool empty: !cart || cart.isEmpty
    readonly property bool dark: Material.theme === Material.Dark
    // Asked for the buyer shown, and there is something to clear.
    readonly property bool confirming: !empty && panel.clearAskedFor >= 0
                                       && panel.buyersBloc
                                       && panel.clearAskedFor === panel.buyersBloc.selectedBuyerId
    readonly property bool deleting: !empty && panel.deleteAskedFor !== null && panel.buyersBloc
                                     && panel.deleteAskedFor.buyer === panel.buyersBloc.selectedBuyerId

    Column {
        objectName: "emptyCart"
        visible: list.empty
        anchors.centerIn: parent
        spacing: 12
        SvgGenImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 100
            height: 100
            path: "assets/icons/cart.svg"
            color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: S.cartIsEmpty
            font.pixelSize: 16
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        }
    }

    ListView {
        id: view
        objectName: "cartLines"
        anchors.fill: parent
        visible: !list.empty
        clip: true
        model: list.cart ? list.cart.lines : null
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: CartListTile {
            width: view.width
            panel: list.panel
        }
    }

    QuestionCover {
        objectName: "clearCartConfirmation"
        asked: list.confirming
        Material.theme: list.Material.theme
        icon: "assets/icons/delete.svg"
        question: S.wantToClearCart
        onNo: list.panel.cancelClear()
        onYes: list.panel.confirmClear()
    }
    QuestionCover {
        objectName: "deleteLineConfirmation"
        asked: list.deleting
        Material.theme: list.Material.theme
        icon: "assets/icons/delete.svg"
        question: S.removeThisItem
        detail: list.deleting ? list.panel.deleteAskedFor.name : ""
        onNo: list.panel.cancelDelete()
        onYes: list.panel.confirmDelete()
    }
}
