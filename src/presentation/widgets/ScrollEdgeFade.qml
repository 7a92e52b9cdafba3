import QtQuick

// The sign that a view scrolls: over an edge of `flickable` beyond which there is more, a fade
// into the colour behind the view, and with `shadow` a shadow along the edge (where the content is
// the colour it fades into, the fade alone shows nothing). A sibling of the view, drawn over it;
// taps go through it to the view.
Rectangle {
    id: fade
    property Flickable flickable: null
    property int edge: Qt.RightEdge
    // The colour behind the view, into which its content fades.
    property color backdrop: "white"
    property real size: 32
    property bool shadow: false
    // Darker on a dark backdrop, where a faint shadow would not show.
    readonly property real shade: backdrop.hslLightness < 0.5 ? 0.5 : 0.2

    readonly property bool horizontal: edge === Qt.LeftEdge || edge === Qt.RightEdge
    readonly property bool more: {
        const f = flickable
        if (!f) return false
        switch (edge) {
        case Qt.LeftEdge: return f.contentX - f.originX > 1
        case Qt.RightEdge: return f.contentX - f.originX + f.width < f.contentWidth - 1
        case Qt.TopEdge: return f.contentY - f.originY > 1
        default: return f.contentY - f.originY + f.height < f.contentHeight - 1
        }
    }
    // Towards the edge the content disappears.
    readonly property bool atStart: edge === Qt.LeftEdge || edge === Qt.TopEdge

    visible: more
    z: flickable ? flickable.z + 1 : 1
    x: !flickable ? 0 : edge === Qt.RightEdge ? flickable.x + flickable.width - width : flickable.x
    y: !flickable ? 0 : edge === Qt.BottomEdge ? flickable.y + flickable.height - height : flickable.y
    width: horizontal ? size : (flickable ? flickable.width : 0)
    height: horizontal ? (flickable ? flickable.height : 0) : size
    gradient: Gradient {
        orientation: fade.horizontal ? Gradient.Horizontal : Gradient.Vertical
        GradientStop { position: 0; color: Qt.rgba(fade.backdrop.r, fade.backdrop.g, fade.backdrop.b, fade.atStart ? 1 : 0) }
        GradientStop { position: 1; color: Qt.rgba(fade.backdrop.r, fade.backdrop.g, fade.backdrop.b, fade.atStart ? 0 : 1) }
    }

    // A shadow along the edge, as of what stands past it.
    Rectangle {
        visible: fade.shadow
        width: fade.horizontal ? 12 : parent.width
        height: fade.horizontal ? parent.height : 12
        x: fade.edge === Qt.RightEdge ? parent.width - width : 0
        y: fade.edge === Qt.BottomEdge ? parent.height - height : 0
        gradient: Gradient {
            orientation: fade.horizontal ? Gradient.Horizontal : Gradient.Vertical
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, fade.atStart ? fade.shade : 0) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, fade.atStart ? 0 : fade.shade) }
        }
    }
}
