import QtQuick

// The rounded press area of a tile: the tap action while the tile may add, press feedback,
// and never the keyboard focus.
MouseArea {
    id: area
    objectName: "tilePressArea"
    property var facts
    property real radius: 12
    anchors.fill: parent
    enabled: facts.tappable
    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    onClicked: facts.tap()
    // The tile itself is only a picture: the press area is what a screen reader offers.
    Accessible.role: Accessible.Button
    Accessible.name: facts.product ? facts.product.name : ""
    Accessible.onPressAction: facts.tap()
    Rectangle {
        anchors.fill: parent
        radius: area.radius
        color: app.theme.theme.primary
        opacity: area.pressed ? 0.12 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
}
