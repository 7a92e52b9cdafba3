import QtQuick
import Kelvu.Widgets

// The line between two rows of the terminal's information.
Rectangle {
    width: parent ? parent.width : 0
    height: 1
    color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.2)
}
