import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvu.Widgets

// A label at the left and its value at the right, in small text.
RowLayout {
    id: root
    property string label: ""
    property string value: ""
    property bool bold: false
    property real fontSize: 13
    property color color: WidgetPalette.onSurface(false)
    spacing: 12
    Label {
        text: root.label
        font.pixelSize: root.fontSize
        font.bold: root.bold
        color: root.color
        opacity: root.bold ? 1 : 0.75
        Layout.alignment: Qt.AlignTop
    }
    Label {
        Layout.fillWidth: true
        text: root.value
        font.pixelSize: root.fontSize
        font.bold: root.bold
        color: root.color
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
    }
}
