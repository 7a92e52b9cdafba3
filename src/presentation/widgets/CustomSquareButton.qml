import QtQuick
import QtQuick.Controls.Material
import Kelvu.Widgets

// A filled 40 by 40 square for one icon, white with a black icon unless told otherwise.
ButtonBase {
    id: control
    property color backgroundColor: "#FFFFFF"
    property color disabledBackgroundColor: backgroundColor
    property real cornerRadius: 8
    width: 40
    height: 40
    implicitWidth: 40
    implicitHeight: 40
    radius: cornerRadius
    fillColor: backgroundColor
    disabledFillColor: disabledBackgroundColor
    elevation: pressed ? 4 : 1
    Material.foreground: "#000000"
}
