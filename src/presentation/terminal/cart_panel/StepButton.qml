import QtQuick
import QtQuick.Controls.Material
import Kelvu.Widgets

// The dark square minus and plus buttons of a cart line; at 40 % without an action.
CustomSquareButton {
    id: step
    property string iconPath: ""
    readonly property bool dark: Material.theme === Material.Dark
    width: 36
    height: 36
    implicitWidth: 36
    implicitHeight: 36
    backgroundColor: dark ? "#546E7A" : "#37474F"
    opacity: enabled ? 1 : 0.4
    // The whole button dims, not its icon on its own.
    Binding { target: step.contentItem; property: "opacity"; value: 1 }
    SvgGenImage {
        width: 20
        height: 20
        path: step.iconPath
        color: "#FFFFFF"
    }
}
