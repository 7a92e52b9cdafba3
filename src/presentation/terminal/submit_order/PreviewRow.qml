import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A label and its value on a line of the receipt preview, in the preview's ink; a value too long
// for the line (a customer's double name) goes on under it, right-aligned, rather than lose its
// end.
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
        Layout.alignment: Qt.AlignTop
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
        wrapMode: Text.Wrap
        color: parent.valueColor
    }
}
