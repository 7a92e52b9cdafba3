import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// The price under the selected price type and the currency word, bold on one line: orange when
// it differs from the product's own price. Both tones are shaded until they read on the tile in
// either theme, as the cart's green sums do.
Label {
    property var facts
    property bool modernStyle: false
    readonly property var palette_: app.theme.theme
    text: Format.money(facts.terminal.countedPrice(facts.product.effectivePrice))
    font.bold: true
    font.pixelSize: modernStyle ? 14 : 15
    // Where the tile is too narrow for the whole sum (a phone's small grid), the figures get
    // smaller rather than cut: a price missing its end reads as another price.
    fontSizeMode: Text.HorizontalFit
    minimumPixelSize: 10
    elide: Text.ElideRight
    maximumLineCount: 1
    color: facts.product.isCustomPrice
           ? WidgetPalette.readable("#FF9800", Material.theme === Material.Dark)
           : modernStyle ? palette_.onSurface
                         : WidgetPalette.accentText(Material.theme === Material.Dark)
}
