import QtQuick

// A small turning arc for buttons and rows that wait: three quarters of a ring, so that it is
// always visible, whatever frame is shown.
//
// It turns in eighths, eight a second, rather than smoothly: each frame draws the whole window
// again, and a till without a graphics card draws it on the processor. A smooth turn there took
// about two cores for the whole of a wait such as the first download, the cores that the work
// waited for needed; eight frames a second still plainly move.
Item {
    id: spinner
    property color color: "#FFFFFF"
    property real lineWidth: 2.5
    property bool running: visible
    readonly property int steps: 8
    // The eighth the arc is turned by; it advances only while the spinner runs and is shown.
    property int step: 0
    implicitWidth: 20
    implicitHeight: 20

    Canvas {
        id: ring
        anchors.fill: parent
        rotation: spinner.step * 360 / spinner.steps
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = spinner.color
            ctx.lineWidth = spinner.lineWidth
            ctx.lineCap = "round"
            const r = Math.min(width, height) / 2 - spinner.lineWidth
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 1.5)
            ctx.stroke()
        }
    }
    Timer {
        objectName: "spinnerTicks"
        interval: 1000 / spinner.steps
        repeat: true
        running: spinner.running && spinner.visible
        onTriggered: spinner.step = (spinner.step + 1) % spinner.steps
    }
    onColorChanged: ring.requestPaint()
    onWidthChanged: ring.requestPaint()
    onHeightChanged: ring.requestPaint()
}
