import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// The list tile of a category: the picture on the left quarter, the name and the product count.
HoverBorderWidget {
    id: root
    objectName: "categoriesSmallListTile"
    property var facts
    activeFocusOnTab: false

    ProductImage {
        id: picture
        x: 1
        y: 1
        width: parent.width / 4
        height: parent.height - 2
        radius: 11
        roundedCorners: "left"
        source: root.facts.imageUrl
        placeholder: root.facts.placeholderShown
        iconSize: 28
    }
    Column {
        anchors.left: picture.right
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 12
        anchors.rightMargin: 10
        spacing: 4
        WholeWordsLabel {
            objectName: "categoryLabel"
            width: parent.width
            text: root.facts.label
            fullSize: 15
            font.weight: Font.DemiBold
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Label {
            objectName: "categoryCount"
            width: parent.width
            text: S.numberProducts(root.facts.category.productCount)
            font.pixelSize: 12
            font.bold: true
            color: WidgetPalette.accentText(Material.theme === Material.Dark)
            elide: Text.ElideRight
        }
    }
}
