import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// The compact tile: the name over the price, centred, no picture and no stock. A measured
// product's unit gets a small line of its own under the price, so a weighed product reads apart
// from a piece without taking width from the price.
Item {
    id: root
    objectName: "productsCompactListTile"
    property var facts

    HoverBorderWidget {
        anchors.fill: parent
        disabled: root.facts.soldOut
        activeFocusOnTab: false
        radius: 10

        Column {
            anchors.centerIn: parent
            width: parent.width - 16
            spacing: 4
            Label {
                objectName: "productName"
                width: parent.width
                // A unit stays with its amount; a reader hears the name as it is stored.
                text: WidgetText.unbroken(root.facts.product.name)
                Accessible.name: root.facts.product.name
                font.pixelSize: 13
                font.weight: Font.Medium
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            PriceDisplay {
                objectName: "priceText"
                facts: root.facts
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 13
            }
            Label {
                objectName: "unitText"
                visible: root.facts.unitText.length > 0
                width: parent.width
                text: "/ " + root.facts.unitText
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                font.pixelSize: 11
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
            }
        }
        TilePressArea { facts: root.facts; radius: 10 }
    }
    ProductLoadingOverlay { loading: root.facts.loading }
    CartQuantityBadge {
        facts: root.facts
        topOffset: 4
        rightOffset: 4
        horizontalPadding: 6
        verticalPadding: 2
        radius: 8
        fontSize: 10
    }
    ProductPinIndicator {
        pinned: root.facts.product.isPinned
        topOffset: 4
        leftOffset: 4
        size: 16
        rotated: false
    }
}
