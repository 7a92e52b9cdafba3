import QtQuick
import QtQuick.Controls
import Kelvu.Messages

// A time in the shifts' table: the date and the time on one line where the column has room,
// else the date above the time, never a date broken in two.
Item {
    id: cell
    property var when: null
    property int w: 0
    property var widths: []
    readonly property string dateText: when ? Format.date(when) : "—"
    readonly property string timeText: when ? Format.time(when) : ""
    readonly property string text: when ? dateText + " " + timeText : "—"
    readonly property bool twoLines: width < whole.implicitWidth
    readonly property int lineCount: twoLines ? 2 : 1
    implicitWidth: whole.implicitWidth
    // The least the column can be: the date alone.
    readonly property real least: dateLine.implicitWidth
    width: widths[w] || implicitWidth
    height: twoLines ? dateLine.height + timeLine.height : whole.height
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined

    Label { id: whole; text: cell.text; visible: !cell.twoLines }
    Label { id: dateLine; text: cell.dateText; visible: cell.twoLines }
    Label { id: timeLine; y: dateLine.height; text: cell.timeText; visible: cell.twoLines }
}
