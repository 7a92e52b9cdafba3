import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets

// A label and its record value; the labels of a card share the width it is given.
Item {
    id: infoRow
    property string label: ""
    property string value: ""
    property real labelWidth: 100
    // The label's width on one line.
    readonly property real naturalLabelWidth: metrics.advanceWidth
    Layout.fillWidth: true
    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight)
    Label {
        id: labelText
        objectName: "label"
        width: infoRow.labelWidth
        text: infoRow.label
        color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
    TextMetrics {
        id: metrics
        text: labelText.text
        font: labelText.font
    }
    Label {
        id: valueText
        objectName: "value"
        x: infoRow.labelWidth + 12
        width: Math.max(0, infoRow.width - x)
        text: infoRow.value
        font.family: "monospace"
        font.pixelSize: 13
        wrapMode: Text.WrapAnywhere
    }
}
