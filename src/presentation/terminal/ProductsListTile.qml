import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// The grid tile: the picture on the upper half, the name, the stock and the price.
Item {
    id: root
    objectName: "productsListTile"
    property var facts

    HoverBorderWidget {
        anchors.fill: parent
        disabled: root.facts.soldOut
        activeFocusOnTab: false

        ProductImage {
            id: picture
            x: 1
            y: 1
            width: parent.width - 2
            height: parent.height / 2
            radius: 11
            roundedCorners: "top"
            source: root.facts.imageUrl
            placeholder: root.facts.placeholderShown
        }
        Column {
            anchors.top: picture.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 10
            anchors.topMargin: 8
            spacing: 4
            Label {
                objectName: "productName"
                width: parent.width
                // A unit stays with its amount; a reader hears the name as it is stored.
                text: WidgetText.unbroken(root.facts.product.name)
                Accessible.name: root.facts.product.name
                font.pixelSize: 14
                font.weight: Font.Medium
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
        }
        PriceWithMeasurement {
            facts: root.facts
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
        }
        TilePressArea { facts: root.facts }
    }
    ProductLoadingOverlay { loading: root.facts.loading }
    CartQuantityBadge {
        facts: root.facts
        topOffset: 0
        rightOffset: 0
        radius: 10
    }
    ProductPinIndicator { pinned: root.facts.product.isPinned; topOffset: 6; leftOffset: 6 }
}
