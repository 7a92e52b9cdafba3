import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.Settings

// Adds a percentage to the list as it was when the dialog opened. Input that is not a number
// above 0 is ignored and the dialog stays open.
DialogFrame {
    id: root
    property var openedWith: []

    title: S.addPercentage
    preferredWidth: 400
    centred: true
    destroyOnClose: false

    function openWith(percentages) {
        openedWith = Array.from(percentages)
        field.text = ""
        open()
        field.field.forceActiveFocus()
    }

    function confirm() {
        const value = SettingsActions.parsePercentage(field.text)
        if (value === null || value === undefined) return
        const list = openedWith.concat([value])
        list.sort(function(a, b) { return a - b })
        app.terminalLayoutBloc.changeCustomPricePercentages(list)
        close()
    }

    Item {
        objectName: "addPercentageDialog"
        width: parent.width
        height: field.height
        SelfTextFormField {
            id: field
            width: parent.width
            hintText: S.enterPercentageValue
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            suffix: Component {
                Label {
                    text: "%"
                    font.pixelSize: 16
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                }
            }
            onSubmitted: root.confirm()
            fieldObjectName: "percentageField"
            accessibleName: S.addPercentage
        }
    }
    DialogButtons {
        anchors.right: parent.right
        acceptText: S.confirm
        acceptObjectName: "confirmPercentage"
        cancelObjectName: "cancelPercentage"
        onCancel: root.close()
        onAccept: root.confirm()
    }
}
