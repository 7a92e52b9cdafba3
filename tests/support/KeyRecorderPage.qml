import QtQuick
import QtQuick.Controls

// A page with a focused field that records what is typed into it, as a scanner's input field
// would, to show what a cover lets through.
Page {
    id: page
    property var route
    property alias typed: field.text
    property int keyPresses: 0
    objectName: "keyRecorderPage"

    function focusField() { field.forceActiveFocus() }

    TextInput {
        id: field
        objectName: "keyRecorderField"
        anchors.centerIn: parent
        width: 300
        font.pixelSize: 24
        focus: true
        Keys.onPressed: (event) => { page.keyPresses++; event.accepted = false }
    }
    Component.onCompleted: field.forceActiveFocus()
}
