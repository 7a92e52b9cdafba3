import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// One payment method: a press counts as a tap, two presses within 250 ms as a double tap, more
// as nothing. Space on the focused button is a press too.
AbstractButton {
    id: button
    property string label: ""
    property bool selected: false
    property var tapAction: null
    property var doubleTapAction: null
    property int taps: 0
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool usable: typeof tapAction === "function"
                                   || typeof doubleTapAction === "function"

    enabled: usable
    implicitHeight: 40
    implicitWidth: Math.max(88, text.implicitWidth + 32)
    focusPolicy: Qt.TabFocus
    Accessible.name: label
    // A screen reader says which methods are chosen. The button's own checked state is what
    // reaches it; not checkable, so a press does not flip it, the holder does. When a reader
    // connects, the button writes its own checkable (false) over the declared one: kept true.
    Accessible.checkable: true
    Accessible.onCheckableChanged: Accessible.checkable = true
    checked: selected

    function count() {
        taps += 1
        if (taps === 1) window.start()
    }
    // What the presses so far amount to, now rather than when the window ends: a Confirm
    // pressed inside the window must act on the method just tapped, not on the one before.
    function settle() {
        if (!window.running) return
        window.stop()
        decide()
    }
    function decide() {
        const count = taps
        taps = 0
        if (count === 1 && typeof tapAction === "function") tapAction()
        else if (count === 2 && typeof doubleTapAction === "function") doubleTapAction()
    }
    onClicked: count()
    // The second press of a double click arrives as a double click, not as a click.
    onDoubleClicked: count()

    Timer {
        id: window
        interval: 250
        onTriggered: button.decide()
    }

    background: Rectangle {
        radius: 10
        color: button.selected ? WidgetPalette.withAlpha(button.Material.primary, 0.08)
                               : (button.hovered ? WidgetPalette.withAlpha(WidgetPalette.divider(), 0.12)
                                                 : "transparent")
        border.width: button.selected ? 3 : (button.visualFocus ? 2 : 0.5)
        border.color: !button.enabled ? WidgetPalette.disabled(button.dark)
                     : button.selected || button.visualFocus ? button.Material.primary
                     : WidgetPalette.withAlpha(WidgetPalette.divider(), 0.3)
    }
    contentItem: Label {
        id: text
        text: button.label
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font.pixelSize: 14
        font.weight: button.selected ? Font.DemiBold : Font.Normal
        color: !button.enabled ? WidgetPalette.disabled(button.dark)
                               : WidgetPalette.onSurface(button.dark)
    }
}
