import QtQuick
import QtQuick.Controls

// A menu of the application, opened from the control that offers it (openFrom()). When that
// control holds the keyboard (reached by Tab, or given it, not pressed by the pointer) the menu
// opens with its first item current, as a keyboard user expects: Return, the keypad's Enter and
// Space choose it at once, as they press any focused button, and the arrows go on from it.
// Opened by the pointer, no item is marked until the pointer or an arrow moves.
Menu {
    id: menu
    // Opened from a control that held the keyboard: what the menu does next may have to give
    // the keyboard a place when the control goes away.
    property bool openedByKeys: false

    function openFrom(opener) {
        const byKeys = opener !== null && opener.activeFocus
                       && opener.focusReason !== Qt.MouseFocusReason
        openedByKeys = byKeys
        open()
        if (!byKeys) return
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item && item.enabled && item.visible) {
                currentIndex = i
                return
            }
        }
    }
}
