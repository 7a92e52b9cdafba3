import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// The modern tile of a category: a card with a faint primary gradient, the picture with the
// product count on a badge, the name and the count below.
Rectangle {
    id: root
    objectName: "categoriesModernListTile"
    property var facts
    readonly property var palette_: app.theme.theme
    radius: 14
    border.width: 1
    border.color: WidgetPalette.withAlpha(palette_.primary, 0.3)
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Qt.tint(root.palette_.card, WidgetPalette.withAlpha(root.palette_.primary, 0.07)) }
        GradientStop { position: 1; color: root.palette_.card }
    }

    Item {
        id: pictureBox
        x: 1
        y: 1
        width: parent.width - 2
        height: parent.height - 2 - texts.height - 16
        ProductImage {
            anchors.fill: parent
            radius: 13
            roundedCorners: "top"
            source: root.facts.imageUrl
            placeholder: root.facts.placeholderShown
            tint: root.palette_.primary
            iconSize: 60
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Math.min(60, parent.height)
            gradient: Gradient {
                GradientStop { position: 0; color: "#00000000" }
                GradientStop { position: 1; color: "#30000000" }
            }
        }
        Rectangle {
            objectName: "categoryCountBadge"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            radius: 10
            color: root.palette_.primary
            width: Math.max(24, badgeText.implicitWidth + 14)
            height: badgeText.implicitHeight + 6
            Label {
                id: badgeText
                anchors.centerIn: parent
                text: root.facts.category.productCount
                color: "#FFFFFF"
                font.bold: true
                font.pixelSize: 12
            }
        }
    }
    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        spacing: 2
        WholeWordsLabel {
            objectName: "categoryLabel"
            width: parent.width
            text: root.facts.label
            color: WidgetPalette.accentText(root.palette_.dark)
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
            opacity: 0.7
            elide: Text.ElideRight
        }
    }
}
