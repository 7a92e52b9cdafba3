import QtQuick
import QtQuick.Controls.Material

// A grey block of the receipt skeleton, in the theme's shade.
Rectangle {
    height: 12
    radius: 4
    color: Material.theme === Material.Dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.08)
}
