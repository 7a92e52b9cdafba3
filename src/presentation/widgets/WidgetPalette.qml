pragma Singleton
import QtQuick

// Colours of the application's light and dark themes that the controls need beside the
// Material style's own.
QtObject {
    readonly property color green: "#1B8834"
    readonly property color red: "#F44336"
    readonly property color blueGrey: "#607D8B"
    readonly property color grey: "#9E9E9E"

    function card(dark) { return dark ? "#3C3C3C" : "#FFFFFF" }
    function surface(dark) { return dark ? "#1F1F1F" : "#FFFFFF" }
    function onSurface(dark) { return dark ? "#FFFFFF" : "#000000" }
    function scaffold(dark) { return dark ? "#2D2D2D" : "#DDE2E5" }
    function disabled(dark) { return dark ? Qt.rgba(1, 1, 1, 0.38) : Qt.rgba(0, 0, 0, 0.38) }
    function divider() { return Qt.rgba(0.62, 0.62, 0.62, 0.5) }
    function hint() { return grey }
    // Accepts a colour or a colour text.
    function withAlpha(c, alpha) {
        const col = Qt.lighter(c, 1.0)
        return Qt.rgba(col.r, col.g, col.b, alpha)
    }
}
