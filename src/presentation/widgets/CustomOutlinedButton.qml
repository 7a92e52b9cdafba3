import QtQuick
import QtQuick.Controls.Material
import Kelvu.Widgets

// An outlined button: a thin outline in the divider colour unless a border is given.
ButtonBase {
    id: control
    readonly property bool dark: Material.theme === Material.Dark
    property color foregroundColor: WidgetPalette.accentText(dark)
    property color backgroundColor: "transparent"
    property color borderSideColor: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.3)
    property real borderSideWidth: 0.5
    fillColor: backgroundColor
    disabledFillColor: backgroundColor
    borderColor: borderSideColor
    borderWidth: borderSideWidth
    font.pixelSize: 12
    Material.foreground: foregroundColor
}
