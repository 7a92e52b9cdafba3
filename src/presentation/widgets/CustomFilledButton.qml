import QtQuick
import QtQuick.Controls.Material
import Kelvu.Widgets

// A filled button with white text and icons; most screens pass the application green, red
// for destructive actions.
ButtonBase {
    id: control
    property color backgroundColor: Material.primary
    fillColor: backgroundColor
    disabledFillColor: WidgetPalette.withAlpha(WidgetPalette.onSurface(Material.theme === Material.Dark), 0.12)
    elevation: pressed ? 4 : 1
    // Darkened, not lightened, under the mouse: the white text keeps its contrast.
    stateLayerColor: "#000000"
    Material.foreground: enabled ? "#FFFFFF" : WidgetPalette.onSurface(Material.theme === Material.Dark)
}
