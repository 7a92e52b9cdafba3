import QtQuick
import QtQuick.Controls

// Tiles in the grid of a layout: as many columns as the width holds within the layout's
// limits, the tile's shape from the layout's item height, the layout's gaps and inset, and
// 100 more at the bottom. Tiles are made only as they scroll into view.
GridView {
    id: grid
    // A layout configuration: itemWidth, itemHeight, minColumns, maxColumns, padding, spacing.
    property var config: ({})
    // Columns for a width, by the layout's rule.
    property var columnsFor: function(width) { return 1 }
    property real extraBottomInset: 100
    readonly property real inset: config.padding || 0
    readonly property real gap: config.spacing || 0
    readonly property int columns: Math.max(1, columnsFor(width))
    // Width over height of a tile, from the whole width the grid is given.
    readonly property real aspect: width / columns / Math.max(1, config.itemHeight || 1)
    readonly property real tileWidth: Math.max(0, (width - 2 * inset - (columns - 1) * gap) / columns)
    readonly property real tileHeight: aspect > 0 ? tileWidth / aspect : 0

    leftMargin: inset
    rightMargin: 0
    topMargin: inset
    bottomMargin: inset + extraBottomInset
    cellWidth: tileWidth + gap
    cellHeight: tileHeight + gap
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: true
    cacheBuffer: 400
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
}
