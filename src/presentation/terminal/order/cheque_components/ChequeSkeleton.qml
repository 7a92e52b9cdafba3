import QtQuick
import QtQuick.Controls.Material
import Kelvu.Widgets

// The receipt card while its order loads: its rows and lines as grey blocks.
Column {
    id: root
    readonly property bool dark: Material.theme === Material.Dark
    readonly property color block: dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.08)
    spacing: 12

    SequentialAnimation on opacity {
        loops: Animation.Infinite
        running: root.visible
        NumberAnimation { from: 1; to: 0.55; duration: 700; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 0.55; to: 1; duration: 700; easing.type: Easing.InOutQuad }
    }

    component Bar: Rectangle {
        height: 12
        radius: 4
        color: root.block
    }
    component Pair: Item {
        width: root.width
        height: 12
        property real leftPart: 0.3
        property real rightPart: 0.35
        Bar { width: parent.width * parent.leftPart }
        Bar { anchors.right: parent.right; width: parent.width * parent.rightPart }
    }

    Pair { leftPart: 0.22; rightPart: 0.3 }
    Pair { leftPart: 0.18; rightPart: 0.4 }
    Pair { leftPart: 0.3; rightPart: 0.2 }
    Pair { leftPart: 0.14; rightPart: 0.45 }
    DashLineWidget { width: root.width }
    Repeater {
        model: 3
        delegate: Column {
            width: root.width
            spacing: 6
            Bar { width: root.width * 0.55; height: 14 }
            Bar { width: root.width * 0.4 }
        }
    }
    DashLineWidget { width: root.width }
    Pair { height: 16; leftPart: 0.2; rightPart: 0.35 }
    Item { width: 1; height: 4 }
    Row {
        spacing: 8
        Bar { width: (root.width - 8) / 2; height: 40; radius: 8 }
        Bar { width: (root.width - 8) / 2; height: 40; radius: 8 }
    }
    Bar { width: root.width; height: 40; radius: 8 }
}
