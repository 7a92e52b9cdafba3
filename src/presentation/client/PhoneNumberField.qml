import QtQuick
import QtQuick.Controls
import Kelvu.Clients
import Kelvu.Messages

// The phone number field: nine digits behind the fixed "+998 ", shown in groups of two,
// three, two and two while they are typed; anything but digits is dropped and a tenth digit
// is refused.
ClientFormField {
    id: root
    label: S.phoneNumber
    icon: "phone"
    prefix: ClientFormats.phonePrefix()
    inputMethodHints: Qt.ImhDialableCharactersOnly
    // The digits typed, without separators.
    readonly property string digits: ClientFormats.phoneDigits(text)
    property string shown: ""

    // Puts a text in the field as the user would see it typed.
    function setDigits(value) {
        shown = ClientFormats.spacedPhone(value)
        text = shown
    }

    onEdited: (typed) => {
        const next = ClientFormats.editedPhone(shown, typed)
        shown = next
        if (field.text !== next) {
            field.text = next
        }
        field.cursorPosition = next.length
        root.digitsEdited(ClientFormats.phoneDigits(next))
    }
    signal digitsEdited(string digits)
}
