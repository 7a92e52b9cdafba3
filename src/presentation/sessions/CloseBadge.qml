import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The round button that closes the page, on the page's header.
RoundButton {
    property bool dark: false
    objectName: "closePageButton"
    width: 40
    height: 40
    text: "✕"
    Material.background: dark ? "#263238" : Qt.rgba(1, 1, 1, 0.15)
    Material.foreground: "#FFFFFF"
}
