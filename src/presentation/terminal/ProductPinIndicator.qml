import QtQuick
import QtQuick.Controls.Material
import Kelvu.Widgets

// The push pin of a pinned product, in the tile's top left corner unless told otherwise: white
// on a green disc, which reads on the tile and on a picture of any colours alike.
Item {
    id: pin
    objectName: "pinIndicator"
    property bool pinned: false
    property real topOffset: 0
    property real leftOffset: 0
    property real size: 22
    property bool rotated: true
    visible: pinned
    x: leftOffset
    y: topOffset
    z: 4
    width: size
    height: size
    Rectangle {
        anchors.centerIn: parent
        width: pin.size + 8
        height: width
        radius: width / 2
        color: WidgetPalette.green
    }
    SvgGenImage {
        anchors.fill: parent
        anchors.margins: 2
        path: ":/presentation/terminal/icons/push_pin.svg"
        color: "#FFFFFF"
        rotation: pin.rotated ? -25 : 0
    }
}
