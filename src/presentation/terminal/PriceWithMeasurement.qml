import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// The price, and behind it for a measured product its unit. Where the tile is too narrow for
// both on one line, the unit goes under the price rather than make it smaller than its
// neighbours'.
Item {
    id: row
    property var facts
    property bool modernStyle: false
    readonly property bool measured: facts.unitText.length > 0
    readonly property real spacing: 4
    // Measured at the price's full size: a price made to fit its box reports its fitted width.
    readonly property bool oneLine: !measured || priceAtFullSize.advanceWidth + spacing + unitOnTheLine.advanceWidth <= width
    implicitHeight: oneLine ? price.height : price.height + unit.height
    clip: true

    PriceDisplay {
        id: price
        objectName: "priceText"
        facts: row.facts
        modernStyle: row.modernStyle
        width: Math.min(implicitWidth, row.oneLine && row.measured ? row.width - unitOnTheLine.advanceWidth - row.spacing : row.width)
    }
    TextMetrics { id: priceAtFullSize; font: price.font; text: price.text }
    TextMetrics {
        id: unitOnTheLine
        font: unit.font
        text: row.modernStyle ? "/" + row.facts.unitText : "/ " + row.facts.unitText
    }
    Label {
        id: unit
        objectName: "unitText"
        visible: row.measured
        x: row.oneLine ? price.width + row.spacing : 0
        // On the price's line, on its baseline; else right under it.
        y: row.oneLine ? price.baselineOffset - baselineOffset : price.height
        text: unitOnTheLine.text
        font.pixelSize: row.modernStyle ? 11 : 14
        opacity: row.modernStyle ? 0.7 : 1
        color: row.modernStyle ? Material.foreground : WidgetPalette.secondaryText(Material.theme === Material.Dark)
    }
}
