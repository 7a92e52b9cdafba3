import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// The list tile: a square picture of 120 at the left, the name, the stock and the price.
Item {
    id: root
    objectName: "productsHorizontalListTile"
    property var facts

    HoverBorderWidget {
        anchors.fill: parent
        disabled: root.facts.soldOut
        activeFocusOnTab: false

        ProductImage {
            id: picture
            x: 1
            width: Math.min(120, parent.height - 2)
            height: width
            anchors.verticalCenter: parent.verticalCenter
            radius: 11
            roundedCorners: "left"
            source: root.facts.imageUrl
            placeholder: root.facts.placeholderShown
        }
        Column {
            anchors.left: picture.right
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 6
            Label {
                objectName: "productName"
                width: parent.width
                // A unit stays with its amount; a reader hears the name as it is stored.
                text: WidgetText.unbroken(root.facts.product.name)
                Accessible.name: root.facts.product.name
                font.pixelSize: 15
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Label {
                objectName: "stockText"
                width: parent.width
                text: root.facts.stockText
                font.pixelSize: 11
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                elide: Text.ElideRight
            }
            PriceWithMeasurement {
                facts: root.facts
                width: parent.width
            }
        }
        TilePressArea { facts: root.facts }
    }
    ProductLoadingOverlay { loading: root.facts.loading }
    CartQuantityBadge {
        facts: root.facts
        topOffset: 8
        rightOffset: 8
        radius: 10
    }
    ProductPinIndicator { pinned: root.facts.product.isPinned; topOffset: 8; leftOffset: 8 }
}
