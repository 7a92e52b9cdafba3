import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// While the cart writes a line of the product: a white turning circle in the tile's middle.
Item {
    property bool loading: false
    anchors.fill: parent
    visible: loading
    z: 2
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "#000000"
        opacity: 0.18
    }
    BusyIndicator {
        objectName: "productLoading"
        anchors.centerIn: parent
        running: parent.visible
        width: 40
        height: 40
        Material.accent: "#FFFFFF"
    }
}
