import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// The compact tile of a category: an icon over the name, no picture.
HoverBorderWidget {
    id: root
    objectName: "categoriesCompactListTile"
    property var facts
    activeFocusOnTab: false
    radius: 10

    FontMetrics { id: lines; font.pixelSize: 13; font.weight: Font.Medium }

    Column {
        anchors.centerIn: parent
        width: parent.width - 12
        spacing: 6
        SvgGenImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
            path: ":/presentation/terminal/icons/category.svg"
            color: WidgetPalette.accentText(Material.theme === Material.Dark)
        }
        WholeWordsLabel {
            objectName: "categoryLabel"
            width: parent.width
            text: root.facts.label
            fullSize: 13
            font.weight: Font.Medium
            horizontalAlignment: Text.AlignHCenter
            // As many lines as the tile holds under the icon: a long name on a phone's narrow
            // tile stays whole.
            maximumLineCount: Math.max(1, Math.floor((root.height - 12 - 24 - 6) / lines.lineSpacing))
            elide: Text.ElideRight
        }
    }
}
