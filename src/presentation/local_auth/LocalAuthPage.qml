import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.LocalAuth
import Kelvu.Messages
import Kelvu.Widgets
import "qrc:/presentation/router"

// The signed-in area behind the passcode lock. While locked, and until the lock knows whether it
// is, an opaque layer covers every page beneath; no pointer, key, scanner input or hotkey gets
// past it. Only the session cashier's PIN, or ending the session, takes it away.
Page {
    id: page
    property var route
    objectName: "page_LocalAuthRoute"
    background: null

    readonly property var palette_: app.theme.theme
    readonly property var lock: app.localAuthBloc
    readonly property var terminal: app.terminalWatcherBloc
    readonly property bool covered: !lock.isKnown || lock.isLocked
    readonly property string cashierName: terminal.hasStaff ? (terminal.staffName || "") : ""

    RouterView {
        id: content
        anchors.fill: parent
        router: page.route ? page.route.childRouter : null
    }

    // Away from the foreground (a window that lost the focus included) the auto-lock counts.
    Connections {
        target: Qt.application
        function onStateChanged(state) {
            if (state === Qt.ApplicationActive) page.lock.stoppedTimer()
            else page.lock.startedTimer()
        }
    }

    LockKeyGuard {
        active: page.covered
        allowed: cover
        // A screen beneath that took the keyboard (a layout made anew as the window turned)
        // gives it back: the PIN is typed from the keyboard whatever happens beneath.
        onFocusEscaped: Qt.callLater(page.takeFocus)
    }

    // On the window's popup layer, above every dialog, drawer and menu that was open when the
    // lock came on: those stay as they were, under the cover, and take nothing until the PIN
    // is entered. Its own modal layer is opaque, so nothing beneath shows either.
    Popup {
        id: coverPopup
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        z: 1000000
        padding: 0
        modal: true
        dim: true
        focus: true
        closePolicy: Popup.NoAutoClose
        visible: page.covered
        enter: Transition {}
        exit: Transition {}
        background: null
        Overlay.modal: Rectangle { color: page.palette_.scaffoldBackground }
        onOpened: Qt.callLater(page.takeFocus)

        contentItem: FocusScope {
            id: cover
            objectName: "lockCover"
            // As the screen cover it decides what becomes of a scan wherever the focus is.
            ScanTarget.refusal: S.scanIgnoredWhileLocked
            // Nothing typed here goes anywhere else. Tab from the PIN goes to the way to end the
            // session (which sends it back), so a keyboard alone can do either, and nowhere else.
            Keys.onPressed: (event) => {
                event.accepted = true
                if ((event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)
                        && page.lock.isLocked && !endSession.shown && page.endButton)
                    page.endButton.forceActiveFocus(Qt.TabFocusReason)
            }
            Keys.onReleased: (event) => event.accepted = true

            Rectangle {
                anchors.fill: parent
                color: page.palette_.scaffoldBackground
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                preventStealing: true
                acceptedButtons: Qt.AllButtons
                onWheel: (wheel) => wheel.accepted = true
                onPressed: page.takeFocus()
            }

            Flickable {
                id: scroller
                anchors.fill: parent
                visible: page.lock.isLocked
                contentWidth: width
                contentHeight: Math.max(height, pad.implicitHeight + 48)
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                ReusablePinInputWidget {
                    id: pad
                    objectName: "lockPad"
                    anchors.centerIn: parent
                    width: Math.min(340, scroller.width - 32)
                    height: implicitHeight
                    padWidth: width
                    backgroundColor: "transparent"
                    title: S.enterPinCode
                    showStaffCard: true
                    hasErrorLine: true
                    errorText: page.lock.showPasswordError ? S.incorrectPincode : ""
                    staffMember: page.cashierName.length > 0 ? ({ fullName: page.cashierName }) : null
                    pinField: Component {
                        PinEntryField {
                            id: field
                            error: page.lock.showPasswordError
                            label: S.enterPinCode
                            Component.onCompleted: page.field = field
                            onChanged: (text) => {
                                page.lock.passwordChanged(text)
                                if (text.length >= 4)
                                    page.lock.passwordChecked(function() {
                                        field.text = ""
                                        page.lock.passwordCleared()
                                        // The screens behind the lock show who is signed in now.
                                        page.terminal.fetchTerminalAndStaffData()
                                    })
                            }
                        }
                    }
                    onNumberPressed: (digit) => {
                        if (page.field && page.field.text.length < 4)
                            page.field.text = page.field.text + digit
                    }
                    onBackspacePressed: {
                        if (page.field && page.field.text.length > 0)
                            page.field.text = page.field.text.slice(0, -1)
                    }
                    onClearPressed: {
                        if (page.field)
                            page.field.text = ""
                        page.lock.passwordCleared()
                    }
                    underPad: Component {
                        AbstractButton {
                            id: endButton
                            objectName: "endSessionButton"
                            height: 44
                            hoverEnabled: true
                            // Its name for screen readers; the label below draws it.
                            text: S.endThisSession
                            focusPolicy: Qt.StrongFocus
                            Component.onCompleted: page.endButton = endButton
                            // Back to the PIN, not on along the focus chain under the lock.
                            Keys.onPressed: (event) => {
                                if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                                    event.accepted = true
                                    if (page.field) page.field.focusInput()
                                }
                            }
                            onClicked: endSession.open()
                            background: Rectangle {
                                radius: 8
                                color: WidgetPalette.withAlpha(WidgetPalette.red,
                                                               endButton.hovered || endButton.visualFocus ? 0.08 : 0)
                                border.width: endButton.visualFocus ? 2 : 0
                                border.color: WidgetPalette.red
                            }
                            contentItem: Label {
                                text: endButton.text
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
                                font.pixelSize: 15
                                font.bold: true
                            }
                        }
                    }
                }
            }

            EndSessionDialog {
                id: endSession
                anchors.fill: parent
                cashierName: page.cashierName
                onConfirmed: app.endSession(cover)
                // Closed without ending, the keys go back to the PIN.
                onShownChanged: if (!shown) Qt.callLater(page.takeFocus)
            }
        }

    }

    property var field: null
    property var endButton: null
    function takeFocus() {
        if (!cover.visible)
            return
        if (page.lock.isLocked && page.field)
            page.field.focusInput()
        else
            cover.forceActiveFocus()
    }
    Connections {
        target: page.lock
        function onStateChanged() { Qt.callLater(page.takeFocus) }
    }
    Component.onCompleted: Qt.callLater(page.takeFocus)
}
