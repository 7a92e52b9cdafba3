import QtQuick
import QtQuick.Controls.Material
import Kelvu.Widgets

// The fade at an edge of the table that says it scrolls on that side.
Rectangle {
    property bool shown: false
    property bool mirrored: false
    property color background
    visible: shown
    width: 40
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: WidgetPalette.withAlpha(background, mirrored ? 1 : 0) }
        GradientStop { position: 1; color: WidgetPalette.withAlpha(background, mirrored ? 0 : 1) }
    }
}
