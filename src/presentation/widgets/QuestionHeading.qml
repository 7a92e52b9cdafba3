import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// The top of every question, centred: an icon in a tinted circle, the question in bold and a
// line that explains it (see QuestionCard).
Column {
    id: heading
    // An icon name or SVG path; empty: no icon.
    property string icon: ""
    property string title: ""
    property string message: ""
    // Red for a question whose answer cannot be undone, else green.
    property bool destructive: true
    readonly property bool dark: Material.theme === Material.Dark
    readonly property color tone: destructive ? WidgetPalette.red : WidgetPalette.green

    spacing: 12

    Rectangle {
        visible: heading.icon !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        width: 56
        height: 56
        radius: 28
        color: WidgetPalette.tint(heading.tone, heading.dark)
        SvgGenImage {
            anchors.centerIn: parent
            width: 28
            height: 28
            path: heading.icon
            color: WidgetPalette.readable(heading.tone, heading.dark)
        }
    }
    Label {
        objectName: "questionTitle"
        visible: text !== ""
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: heading.title
        font.pixelSize: 18
        font.bold: true
        color: WidgetPalette.onSurface(heading.dark)
    }
    Label {
        objectName: "questionMessage"
        visible: text !== ""
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: heading.message
        font.pixelSize: 15
        color: WidgetPalette.secondaryText(heading.dark)
    }
}
