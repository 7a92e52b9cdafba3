import QtQuick
import QtQuick.Layouts
import Kelvu.Widgets

// The three interface languages, evenly spaced; a tap switches every text at once and stores
// the choice.
RowLayout {
    id: row
    objectName: "languageRow"
    SharedElement.tag: "lang"
    spacing: 0

    Repeater {
        model: [
            { code: "ru", title: "Русский" },
            { code: "uz", title: "Oʻzbek tili" },
            { code: "en", title: "English" }
        ]
        delegate: Item {
            required property var modelData
            Layout.fillWidth: true
            implicitHeight: button.implicitHeight
            LanguageSelectionTextButton {
                id: button
                objectName: "language_" + parent.modelData.code
                anchors.centerIn: parent
                text: parent.modelData.title
                selected: app.theme.locale === parent.modelData.code
                tapAction: function() { app.theme.changeLanguage(parent.modelData.code) }
            }
        }
    }
}
