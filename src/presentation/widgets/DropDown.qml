import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// The application's one drop-down, drawn like its text fields: a flat rounded box with a thin
// outline, the theme's green while it has the keyboard focus and red while it shows an error,
// never the style's raised button. `fill` matches the fields beside it.
//
// The entry shown is given as `chosenIndex` (bound to the value in force), not `currentIndex`:
// a new model (the same entries in another language after a change of language, a list loaded
// again) sets the toolkit's own index back to the first entry without asking its binding again,
// and the drop-down would show a choice that is not in force. A chosen index is shown again
// after every new model; an entry picked shows at once, and the chosen index follows once the
// owner stores it. A drop-down without one keeps the toolkit's behaviour.
ComboBox {
    id: control
    property bool error: false
    property var chosenIndex: undefined
    function showChosen() {
        if (typeof chosenIndex === "number" && currentIndex !== chosenIndex)
            currentIndex = chosenIndex
    }
    // Connected here, so that a user's own handlers of the same signals are kept beside them.
    Connections {
        target: control
        function onChosenIndexChanged() { control.showChosen() }
        function onModelChanged() { control.showChosen() }
        function onCountChanged() { control.showChosen() }
    }
    Component.onCompleted: showChosen()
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
