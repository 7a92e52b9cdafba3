import QtQuick
import QtQuick.Controls

// A cell of the shifts' table, as wide as its column; its natural width counts in the column's.
Label {
    property int w: 0
    property var widths: []
    width: widths[w] || implicitWidth
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    wrapMode: Text.WordWrap
}
