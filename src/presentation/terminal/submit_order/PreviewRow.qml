import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A label and its value on one line of the receipt preview, in the preview's ink.
RowLayout {
    required property color ink
    required property color faint
    property string label: ""
    property string value: ""
    property color valueColor: ink
    property bool bold: false
    property int size: 12
    Layout.fillWidth: true
    Layout.bottomMargin: 4
    spacing: 8
    Label {
        text: parent.label
        font.pixelSize: parent.size
        font.bold: parent.bold
        color: parent.faint
    }
    Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignRight
        text: parent.value
        font.pixelSize: parent.size
        font.bold: parent.bold
        elide: Text.ElideRight
        color: parent.valueColor
    }
}
