import QtQuick
import QtQuick.Controls

// How much of the product the cart holds, bold white on orange; nothing without a cart line.
Rectangle {
    id: badge
    objectName: "cartQuantityBadge"
    property var facts
    property real topOffset: 0
    property real rightOffset: -1
    property real leftOffset: -1
    property real horizontalPadding: 8
    property real verticalPadding: 4
    property real fontSize: 12
    visible: facts.hasLine
    color: "#FF9800"
    z: 3
    y: topOffset
    x: leftOffset >= 0 ? leftOffset : parent.width - width - Math.max(0, rightOffset)
    width: text.implicitWidth + 2 * horizontalPadding
    height: text.implicitHeight + 2 * verticalPadding
    Label {
        id: text
        objectName: "cartQuantityText"
        anchors.centerIn: parent
        text: badge.facts.quantityText
        // Dark on the orange: white on it would not read.
        color: "#000000"
        font.bold: true
        font.pixelSize: badge.fontSize
    }
}
