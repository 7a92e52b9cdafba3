import QtQuick
import QtQuick.Controls
import Kelvu.Messages
import Kelvu.Widgets

// An open shift's end: a green badge saying it goes on.
Rectangle {
    radius: 10
    // The green that white text reads on.
    color: WidgetPalette.green
    implicitWidth: ongoing.implicitWidth + 16
    implicitHeight: 22
    width: implicitWidth
    height: implicitHeight
    Label {
        id: ongoing
        anchors.centerIn: parent
        text: "◷ " + S.ongoing.toLowerCase()
        color: "#FFFFFF"
        font.pixelSize: 12
        font.bold: true
    }
}
