import QtQuick
import QtQuick.Controls.Material

// The blinking caret of a text field, drawn just before the place where the next letter goes.
// Drawn on that place, as the style draws it, it covered the first letter of an empty field's
// hint.
Rectangle {
    id: caret
    readonly property Item field: parent
    color: field ? field.Material.accentColor : "transparent"
    width: 2
    transform: Translate { x: -caret.width }
    visible: field !== null && field.activeFocus && !field.readOnly
             && field.selectionStart === field.selectionEnd

    Connections {
        target: caret.field
        // A moving caret stays shown while it moves.
        function onCursorPositionChanged() {
            caret.opacity = 1
            blink.restart()
        }
    }
    Timer {
        id: blink
        running: caret.visible && interval > 0
        repeat: true
        interval: Qt.styleHints.cursorFlashTime / 2
        onTriggered: caret.opacity = caret.opacity > 0 ? 0 : 1
        onRunningChanged: caret.opacity = 1
    }
}
