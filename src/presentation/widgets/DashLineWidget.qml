import QtQuick
import QtQuick.Controls.Material
import Kelvu.Widgets

// One horizontal dashed line across the full width.
DashedLinePainter {
    readonly property bool dark: Material.theme === Material.Dark
    color: WidgetPalette.disabled(dark)
    height: 1
}
