import QtQuick
import Kelvu.Widgets
import Kelvu.Messages

// The synchronisation button: a white sync icon that turns while a synchronisation runs and,
// when it ends, finishes its turn smoothly within half a second.
CustomSquareButton {
    id: button
    objectName: "reloadButton"
    property bool spinning: false
    property var tapAction: null
    property color buttonColor: WidgetPalette.green
    // Whether the icon turns; not when the button is made, only from the next change.
    property bool turning: false
    backgroundColor: buttonColor
    pressAction: tapAction
    text: S.reload
    focusPolicy: Qt.NoFocus

    SvgGenImage {
        id: icon
        objectName: "reloadIcon"
        width: 20
        height: 20
        path: ":/presentation/terminal/icons/sync.svg"
        color: "#FFFFFF"
    }

    NumberAnimation {
        id: spin
        target: icon
        property: "rotation"
        from: 0
        to: -360
        duration: 1000
        loops: Animation.Infinite
    }
    NumberAnimation {
        id: settle
        target: icon
        property: "rotation"
        to: -360
        duration: 500
        easing.type: Easing.OutCubic
        onFinished: icon.rotation = 0
    }

    onSpinningChanged: {
        if (spinning && !turning) {
            turning = true
            settle.stop()
            spin.start()
        } else if (!spinning && turning) {
            turning = false
            spin.stop()
            // On from where it stands to the end of this turn, a whole one from the start.
            settle.from = icon.rotation
            settle.start()
        }
    }
}
