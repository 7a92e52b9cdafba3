import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// Four PIN cells over a hidden input that takes up to four digits from the keyboard. Every change
// of the text, typed or set, is reported whole; `error` gives every cell the refused look.
Item {
    id: root
    property alias text: input.text
    property bool error: false
    // What a screen reader calls the entry.
    property string label: ""
    readonly property alias input: input
    signal changed(string text)

    implicitWidth: cells.implicitWidth
    implicitHeight: cells.implicitHeight

    function focusInput() { input.forceActiveFocus() }
    // The refused look; on a dark page its dots are light, or they would vanish into the red.
    function errorTheme() {
        const cell = PinputDecorations.errorPinTheme(root.Material.primary)
        if (app.theme.isDarkTheme)
            cell.textColor = "#FFFFFF"
        return cell
    }

    TextInput {
        id: input
        objectName: "pinInput"
        // Kept out of sight: the cells show what was typed. A password input, so that the
        // accessibility layer gives out no digit of it.
        opacity: 0
        echoMode: TextInput.Password
        readonly property string accessibleName: root.label
        Accessible.name: root.label
        width: 1
        height: 1
        maximumLength: 4
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
        onTextChanged: root.changed(text)
    }

    Row {
        id: cells
        spacing: 10
        Repeater {
            model: 4
            PinCell {
                required property int index
                objectName: "pinCell" + index
                pinTheme: root.error ? root.errorTheme()
                          : index < input.text.length
                            ? PinputDecorations.submittedPinTheme(root.Material.primary)
                            : PinputDecorations.defaultPinTheme(root.Material.primary)
                digit: index < input.text.length ? input.text.charAt(index) : ""
                obscured: true
                Behavior on color { ColorAnimation { duration: 150 } }
            }
        }
    }

    TapHandler { onTapped: input.forceActiveFocus() }
}
