import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// The modern tile: a card with a faint gradient, the picture on three fifths with the stock on
// a badge, then the name and the price.
Item {
    id: root
    objectName: "productsModernListTile"
    property var facts
    readonly property var palette_: app.theme.theme

    Rectangle {
        id: card
        anchors.fill: parent
        radius: 14
        border.width: 1
        border.color: WidgetPalette.withAlpha(root.palette_.primary, 0.25)
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: root.palette_.card }
            GradientStop { position: 1; color: Qt.tint(root.palette_.card, WidgetPalette.withAlpha(root.palette_.primary, 0.08)) }
        }

        Item {
            id: imageSection
            x: 1
            y: 1
            width: parent.width - 2
            height: (parent.height - 2) * 3 / 5
            ProductImage {
                anchors.fill: parent
                radius: 13
                roundedCorners: "top"
                source: root.facts.imageUrl
                placeholder: root.facts.placeholderShown
                tint: root.palette_.primary
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 30
                gradient: Gradient {
                    GradientStop { position: 0; color: "#00000000" }
                    GradientStop { position: 1; color: "#40000000" }
                }
            }
            Rectangle {
                objectName: "stockBadge"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 8
                radius: 8
                color: root.facts.product.inStock > 0 ? WidgetPalette.green : WidgetPalette.red
                width: stock.implicitWidth + 12
                height: stock.implicitHeight + 4
                Label {
                    id: stock
                    objectName: "stockBadgeText"
                    anchors.centerIn: parent
                    text: Format.quantityWithUnit(root.facts.product.inStock, root.facts.product.measurement)
                    color: "#FFFFFF"
                    font.bold: true
                    font.pixelSize: 10
                }
            }
        }
        Column {
            anchors.top: imageSection.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            anchors.topMargin: 8
            spacing: 4
            Label {
                objectName: "productName"
                width: parent.width
                // A unit stays with its amount; a reader hears the name as it is stored.
                text: WidgetText.unbroken(root.facts.product.name)
                Accessible.name: root.facts.product.name
                color: WidgetPalette.accentText(root.palette_.dark)
                font.pixelSize: 14
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            PriceWithMeasurement {
                facts: root.facts
                modernStyle: true
                width: parent.width
            }
        }
        TilePressArea { facts: root.facts; radius: 14 }
    }
    ProductLoadingOverlay { loading: root.facts.loading }
    CartQuantityBadge {
        id: badge
        facts: root.facts
        topOffset: 8
        leftOffset: 8
        radius: 10
    }
    // Beside the quantity badge when there is one.
    ProductPinIndicator {
        pinned: root.facts.product.isPinned
        topOffset: 12
        leftOffset: badge.visible ? badge.x + badge.width + 6 : 12
    }
}
