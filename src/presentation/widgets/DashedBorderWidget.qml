import QtQuick
import Kelvu.Widgets

// A child inside a dashed rounded frame.
Item {
    id: root
    default property alias content: holder.data
    property alias color: painter.color
    property alias strokeWidth: painter.strokeWidth
    property alias dashLength: painter.dashLength
    property alias gapLength: painter.gapLength
    property alias cornerRadius: painter.cornerRadius

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }
    DashedBorderPainter {
        id: painter
        anchors.fill: parent
        color: WidgetPalette.grey
    }
}
