import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// The price, and behind it for a measured product its unit.
Row {
    id: row
    property var facts
    property bool modernStyle: false
    readonly property bool measured: facts.unitText.length > 0
    spacing: modernStyle ? 4 : 0
    clip: true

    PriceDisplay {
        id: price
        objectName: "priceText"
        facts: row.facts
        modernStyle: row.modernStyle
        width: Math.min(implicitWidth, row.width - (unit.visible ? unit.implicitWidth + row.spacing : 0))
    }
    Label {
        id: unit
        objectName: "unitText"
        visible: row.measured
        text: row.modernStyle ? "/" + row.facts.unitText : " / " + row.facts.unitText
        font.pixelSize: row.modernStyle ? 11 : 14
        opacity: row.modernStyle ? 0.7 : 1
        color: row.modernStyle ? Material.foreground : WidgetPalette.secondaryText(Material.theme === Material.Dark)
        anchors.bottom: price.bottom
        anchors.bottomMargin: row.modernStyle ? 1 : 0
    }
}
