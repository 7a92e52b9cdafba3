import QtQuick
import Kelvu.Widgets

// The receipt card while its order loads: its rows and lines as grey blocks.
Column {
    id: root
    spacing: 12

    SequentialAnimation on opacity {
        loops: Animation.Infinite
        running: root.visible
        NumberAnimation { from: 1; to: 0.55; duration: 700; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 0.55; to: 1; duration: 700; easing.type: Easing.InOutQuad }
    }

    SkeletonPair { leftPart: 0.22; rightPart: 0.3 }
    SkeletonPair { leftPart: 0.18; rightPart: 0.4 }
    SkeletonPair { leftPart: 0.3; rightPart: 0.2 }
    SkeletonPair { leftPart: 0.14; rightPart: 0.45 }
    DashLineWidget { width: root.width }
    Repeater {
        model: 3
        delegate: Column {
            width: root.width
            spacing: 6
            SkeletonBar { width: root.width * 0.55; height: 14 }
            SkeletonBar { width: root.width * 0.4 }
        }
    }
    DashLineWidget { width: root.width }
    SkeletonPair { height: 16; leftPart: 0.2; rightPart: 0.35 }
    Item { width: 1; height: 4 }
    Row {
        spacing: 8
        SkeletonBar { width: (root.width - 8) / 2; height: 40; radius: 8 }
        SkeletonBar { width: (root.width - 8) / 2; height: 40; radius: 8 }
    }
    SkeletonBar { width: root.width; height: 40; radius: 8 }
}
