import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.Settings

// Adds a percentage to the list as it was when the dialog opened. Input that is not a number
// above 0 is ignored and the dialog stays open.
Popup {
    id: root
    property var openedWith: []
    readonly property bool dark: Material.theme === Material.Dark

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(400, (parent ? parent.width : 400) - 32)
    modal: true
    focus: true
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }
    dim: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    background: Rectangle {
        radius: 16
        color: WidgetPalette.card(root.dark)
        layer.enabled: true
        layer.effect: ElevationShadow { elevation: 6 }
    }

    function openWith(percentages) {
        openedWith = Array.from(percentages)
        field.text = ""
        open()
        field.forceActiveFocus()
    }

    function confirm() {
        const value = SettingsActions.parsePercentage(field.text)
        if (value === null || value === undefined) return
        const list = openedWith.concat([value])
        list.sort(function(a, b) { return a - b })
        app.terminalLayoutBloc.changeCustomPricePercentages(list)
        close()
    }

    contentItem: Column {
        objectName: "addPercentageDialog"
        spacing: 16
        Label {
            text: S.addPercentage
            font.pixelSize: 20
            font.bold: true
            color: WidgetPalette.onSurface(root.dark)
        }
        TextField {
            id: field
            objectName: "percentageField"
            width: parent.width
            placeholderText: S.enterPercentageValue
            Accessible.name: S.addPercentage
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            rightPadding: suffix.width + 16
            onAccepted: root.confirm()
            Label {
                id: suffix
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "%"
                font.pixelSize: 16
                color: WidgetPalette.grey
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            Button {
                objectName: "cancelPercentage"
                flat: true
                text: S.cancel
                onClicked: root.close()
            }
            Button {
                objectName: "confirmPercentage"
                highlighted: true
                text: S.confirm
                onClicked: root.confirm()
            }
        }
    }
}
