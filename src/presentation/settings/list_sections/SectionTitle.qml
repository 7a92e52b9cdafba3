import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// A settings list's title.
Label {
    property bool compact: false
    readonly property bool dark: Material.theme === Material.Dark
    font.pixelSize: compact ? 20 : 24
    font.weight: Font.Bold
    elide: Text.ElideRight
    color: WidgetPalette.onSurface(dark)
}
