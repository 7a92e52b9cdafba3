import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages

// The price under the selected price type and the currency word, bold on one line: orange when
// it differs from the product's own price.
Label {
    property var facts
    property bool modernStyle: false
    readonly property var palette_: app.theme.theme
    text: Format.money(facts.terminal.countedPrice(facts.product.effectivePrice))
    font.bold: true
    font.pixelSize: modernStyle ? 14 : 15
    elide: Text.ElideRight
    maximumLineCount: 1
    color: facts.product.isCustomPrice ? "#FF9800" : (modernStyle ? palette_.onSurface : Material.primary)
}
