pragma Singleton
import QtQuick

// The look of the PIN cells. Each takes the theme's primary colour, which draws the border.
QtObject {
    function defaultPinTheme(primary) {
        return {
            width: 56, height: 56,
            fontSize: 20, fontWeight: Font.DemiBold, textColor: "#1E3C57",
            borderWidth: 1, borderColor: primary, radius: 12,
            fill: "transparent"
        }
    }
    function submittedPinTheme(primary) {
        const cell = defaultPinTheme(primary)
        cell.fill = "#EAEFF3"
        return cell
    }
    // The submitted cell of a refused PIN: red through, its border too, so no green edge says
    // the PIN was taken.
    function errorPinTheme(primary) {
        const cell = submittedPinTheme(primary)
        cell.fill = Qt.rgba(0xF4 / 255, 0x43 / 255, 0x36 / 255, 0.5)
        cell.borderColor = "#F44336"
        cell.borderWidth = 1.5
        return cell
    }
}
