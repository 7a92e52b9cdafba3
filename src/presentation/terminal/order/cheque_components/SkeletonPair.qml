import QtQuick

// A label and its value on one line of the receipt skeleton, as the width's parts.
Item {
    width: parent ? parent.width : 0
    height: 12
    property real leftPart: 0.3
    property real rightPart: 0.35
    SkeletonBar { width: parent.width * parent.leftPart }
    SkeletonBar { anchors.right: parent.right; width: parent.width * parent.rightPart }
}
