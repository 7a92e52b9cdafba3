import QtQuick
import QtQuick.Controls

// One PIN cell drawn with a cell theme from PinputDecorations.
Rectangle {
    id: cell
    property var pinTheme: ({})
    property string digit: ""
    property bool obscured: false

    width: pinTheme.width || 56
    height: pinTheme.height || 56
    radius: pinTheme.radius || 12
    color: pinTheme.fill || "transparent"
    border.width: pinTheme.borderWidth || 1
    border.color: pinTheme.borderColor || "grey"

    Label {
        anchors.centerIn: parent
        text: cell.digit === "" ? "" : (cell.obscured ? "\u2022" : cell.digit)
        font.pixelSize: cell.pinTheme.fontSize || 20
        font.weight: cell.pinTheme.fontWeight || Font.DemiBold
        color: cell.pinTheme.textColor || "#1E3C57"
    }
}
