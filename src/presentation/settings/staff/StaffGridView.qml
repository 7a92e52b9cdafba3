import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// The staff members shown, counted, as a grid of cards: one column in the narrow form, else
// one per 350 pixels of the window's width, at most four.
Item {
    id: root
    property var staff: []
    property string countText: ""
    property bool isMobile: false
    readonly property bool dark: Material.theme === Material.Dark
    readonly property int columns: isMobile ? 1
        : Math.max(1, Math.min(4, Math.floor((Window.width > 0 ? Window.width : width) / 350)))
    readonly property real spacing: 16
    readonly property real cardHeight: isMobile ? 140 : 180

    Label {
        id: count
        objectName: "staffCount"
        text: root.countText
        font.pixelSize: 14
        font.weight: Font.Medium
        color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.7)
    }

    GridView {
        id: grid
        objectName: "staffGridView"
        anchors.top: count.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        model: root.staff
        // The gap between columns is part of each cell; the last column's gap lies outside, so
        // the view is a gap wider than the page (its own width, not the anchors'). Whole
        // pixels: a cell a hair too wide for its share leaves a column out.
        cellWidth: root.isMobile ? width : Math.floor(width / root.columns)
        cellHeight: root.cardHeight + root.spacing
        width: root.width + (root.isMobile ? 0 : root.spacing)
        delegate: Item {
            required property var modelData
            width: grid.cellWidth
            height: grid.cellHeight
            StaffCard {
                width: parent.width - (root.isMobile ? 0 : root.spacing)
                height: root.cardHeight
                staff: parent.modelData
                isMobile: root.isMobile
            }
        }
    }
}
