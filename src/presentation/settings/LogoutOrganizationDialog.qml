import QtQuick
import QtQuick.Controls
import Kelvu.Messages
import Kelvu.Settings
import Kelvu.Widgets
import "settings_sections.js" as Sections

// The organisation log-out confirmation, in the middle of the window dimmed as for every dialog;
// a tap outside does not close it.
// Closed with true, the cashier login takes the whole screen.
Popup {
    id: root
    objectName: "logoutOrganizationDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // The keyboard comes along (to Cancel, see the page); Escape is the page's Cancel. The
    // control it came from has it back once the dialog closes.
    focus: true
    property Item keysBefore: null
    onAboutToShow: keysBefore = parent ? parent.Window.activeFocusItem : null
    onClosed: {
        if (keysBefore && keysBefore.visible && keysBefore.enabled)
            keysBefore.forceActiveFocus()
        keysBefore = null
    }
    closePolicy: Popup.NoAutoClose
    padding: 0
    background: null
    // Dimmed as behind every dialog.
    Overlay.modal: Rectangle { color: WidgetPalette.scrim(app.theme.isDarkTheme) }

    contentItem: Loader {
        id: page
        // Held while shown: the page keeps what the sync did even if the popup re-opens.
        active: root.visible && Sections.logoutOrganizationPage !== ""
        source: Sections.logoutOrganizationPage
    }
    // Named on the accessibility bus by the page's heading.
    Binding {
        target: page.parent
        property: "title"
        value: S.allYourDataWillBeDeletedIfYouLogOut
    }
    Connections {
        target: page.item
        ignoreUnknownSignals: true
        function onClosed(result) {
            root.close()
            if (result === true) SettingsActions.showCashierLogin()
        }
    }
}
