import QtQuick
import Kelvu.Widgets

// A panel at the right of a page whose width the user drags by its left edge; the width is
// kept in the secure store between runs.
Item {
    id: root
    default property alias content: holder.data
    property alias initialWidth: widthState.initialWidth
    property alias minWidth: widthState.minWidth
    property alias maxWidth: widthState.maxWidth
    property alias storageKey: widthState.storageKey
    readonly property alias state: widthState

    implicitWidth: widthState.width
    width: widthState.width

    ResizableWidthState {
        id: widthState
    }
    Component.onCompleted: widthState.load()

    Item {
        id: holder
        anchors.fill: parent
    }

    // Over the child's left edge, also where the child is transparent.
    MouseArea {
        id: strip
        objectName: "resizeStrip"
        width: 8
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        z: 1
        cursorShape: Qt.SizeHorCursor
        preventStealing: true
        property real lastX: 0
        property bool dragging: false
        onPressed: mouse => {
            lastX = mapToItem(null, mouse.x, mouse.y).x
            dragging = true
        }
        onPositionChanged: mouse => {
            if (!dragging) return
            const x = mapToItem(null, mouse.x, mouse.y).x
            widthState.dragBy(x - lastX)
            lastX = x
        }
        onReleased: {
            if (!dragging) return
            dragging = false
            widthState.dragEnded()
        }
        onCanceled: {
            if (!dragging) return
            dragging = false
            widthState.dragEnded()
        }
    }
}
