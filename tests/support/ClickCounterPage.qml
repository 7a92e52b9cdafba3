import QtQuick
import QtQuick.Controls

// A page that counts the clicks that reach it, to show what a cover lets through.
Page {
    id: page
    property var route
    property int clicks: 0
    objectName: "clickCounterPage"
    Label {
        anchors.centerIn: parent
        text: "Clicks: " + page.clicks
        font.pixelSize: 28
    }
    MouseArea {
        anchors.fill: parent
        onClicked: page.clicks++
    }
}
