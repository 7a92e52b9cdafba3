import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// The application's one drop-down, drawn like its text fields: a flat rounded box with a thin
// outline, the theme's green while it has the keyboard focus and red while it shows an error,
// never the style's raised button. `fill` matches the fields beside it.
ComboBox {
    id: control
    property bool error: false
    readonly property bool dark: Material.theme === Material.Dark
    property color fill: WidgetPalette.card(dark)

    implicitHeight: 44
    topInset: 0
    bottomInset: 0
    font.pixelSize: 14

    background: Rectangle {
        radius: 8
        color: control.hovered && control.enabled
               ? Qt.tint(control.fill, WidgetPalette.withAlpha(control.Material.primary, 0.06))
               : control.fill
        border.width: control.activeFocus || control.error ? 2 : 1
        border.color: control.error ? WidgetPalette.red
                    : control.activeFocus ? control.Material.primary
                    : WidgetPalette.withAlpha(WidgetPalette.grey, 0.5)
    }
}
