import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages

// The close button with the category, and its products or the empty state.
Item {
    id: root
    property var page
    readonly property bool empty: grid.count === 0

    CloseProductsPageBtn {
        id: close
        x: 16
        y: 12
        count: root.page.category.productCount || 0
        // Named as its tile is.
        name: root.page.category.categoryId === -1 ? S.productsWithoutCategory
                                                   : root.page.category.name || ""
    }
    Item {
        anchors.top: close.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Column {
            objectName: "productsEmpty"
            anchors.centerIn: parent
            visible: root.empty
            spacing: 12
            SvgGenImage {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 100
                height: 100
                path: "assets/icons/data.svg"
                color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                opacity: 0.2
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: S.nothingFoundHere
                font.pixelSize: 28
                font.weight: Font.DemiBold
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                opacity: 0.2
                horizontalAlignment: Text.AlignHCenter
            }
        }
        ProductGrid {
            id: grid
            objectName: "productGrid"
            anchors.fill: parent
            terminal: root.page.terminal
            model: root.page.bloc.products
            extraBottomInset: root.page.StackView.view ? root.page.StackView.view.extraBottomInset : 100
        }
    }
}
