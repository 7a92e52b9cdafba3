import QtQuick
import QtQuick.Controls.Material
import Kelvu.Widgets

// The push pin of a pinned product, in the tile's top left corner unless told otherwise.
Item {
    id: pin
    objectName: "pinIndicator"
    property bool pinned: false
    property real topOffset: 0
    property real leftOffset: 0
    property real size: 22
    property bool rotated: true
    property color pinColor: Material.primary
    property bool shadow: false
    visible: pinned
    x: leftOffset
    y: topOffset
    z: 4
    width: size
    height: size
    SvgGenImage {
        id: icon
        anchors.fill: parent
        path: ":/presentation/terminal/icons/push_pin.svg"
        color: pin.pinColor
        rotation: pin.rotated ? -25 : 0
        layer.enabled: Effects.drawn && pin.shadow
        layer.effect: layer.enabled ? Qt.createComponent("ProductPinShadow.qml") : null
    }
}
