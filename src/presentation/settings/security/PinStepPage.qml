import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// One step of the PIN change: its title, four cells, the number pad and the error line. The
// entry is this step's own; the form state holder checks and stores.
Item {
    id: root
    property int step: 0
    property bool active: false
    property var form: null
    property string entry: ""
    signal goTo(int step)

    readonly property bool showError: form ? form.showError : false
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var titles: [S.enterCurrentPincode, S.enterYourNewPincode, S.reenterYourNewPincode]
    objectName: "pinStep" + step

    // The dialog's step moves on, or it has just opened: the keyboard follows, once the step is
    // enabled.
    function takeKeyboard() { if (root.active) pad.forceActiveFocus() }
    onActiveChanged: Qt.callLater(takeKeyboard)

    function digit(d) {
        if (!form) return
        if (showError) entry = ""
        if (entry.length >= 4) return
        entry += d
        if (step === 0) {
            form.currentPasscodeChanged(entry, function() { root.entry = ""; root.goTo(1) },
                                        function() {})
        } else if (step === 1) {
            form.passcodeChanged(entry)
            if (entry.length === 4) { entry = ""; goTo(2) }
        } else {
            form.confirmPasscodeChanged(entry)
            if (entry.length === 4) {
                if (entry === form.passcode) {
                    form.savedPassword(app.terminalWatcherBloc.staffId)
                } else {
                    entry = ""
                    goTo(1)
                    form.showedError()
                }
            }
        }
    }

    ReusablePinInputWidget {
        id: pad
        anchors.centerIn: parent
        padWidth: 340
        backgroundColor: "transparent"
        title: root.titles[root.step]
        enabled: root.active
        // The step shown holds the keyboard: its digits go into this step's cells.
        focus: root.active
        onNumberPressed: function(d) { root.digit(d) }
        onBackspacePressed: root.entry = root.entry.slice(0, -1)
        onClearPressed: root.entry = ""
        pinField: Row {
            spacing: 12
            Repeater {
                model: 4
                delegate: PinCell {
                    required property int index
                    objectName: "pinCell" + root.step + "_" + index
                    obscured: true
                    digit: index < root.entry.length ? root.entry.charAt(index) : ""
                    pinTheme: root.showError ? PinputDecorations.errorPinTheme(root.Material.primary)
                                             : index < root.entry.length
                                               ? PinputDecorations.submittedPinTheme(root.Material.primary)
                                               : PinputDecorations.defaultPinTheme(root.Material.primary)
                }
            }
        }
        underPad: Label {
            objectName: "pinError" + root.step
            width: 340
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: !root.showError ? "" : root.step === 0 ? S.incorrectPincode : S.pincodesDoNotMatch
            font.pixelSize: 14
            color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
        }
    }
}
