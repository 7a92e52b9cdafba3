import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.Settings
import ".."

// The PIN change in three steps: the current PIN, the new one, the new one again. Each opening
// gets a form state holder of its own, dropped with the dialog: closing it half-way stores
// nothing.
Item {
    id: root

    function show() {
        if (holder.item) return
        holder.active = true
        holder.item.open()
    }

    Loader {
        id: holder
        active: false
        sourceComponent: Popup {
            id: dialog
            readonly property bool dark: Material.theme === Material.Dark
            property int step: 0
            property bool finished: false

            parent: Overlay.overlay
            anchors.centerIn: parent
            width: Math.min(400, (parent ? parent.width : 400) - 24)
            modal: true
            focus: true
            Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }
            dim: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            padding: 0
            background: Rectangle {
                radius: 16
                color: WidgetPalette.card(dialog.dark)
                layer.enabled: Effects.drawn
                layer.effect: ElevationShadow { elevation: 6 }
            }
            onClosed: Qt.callLater(function() { holder.active = false })
            onOpened: steps.itemAt(dialog.step).takeKeyboard()

            PincodeChangeForm { id: pinForm }

            Connections {
                target: pinForm.bloc
                function onStateChanged() {
                    if (!pinForm.bloc.isSubmitSuccess || dialog.finished) return
                    dialog.finished = true
                    app.terminalWatcherBloc.fetchTerminalAndStaffData()
                    dialog.close()
                }
            }
            Connections {
                target: pinForm.bloc
                // A refused or failed write is said, and the dialog stays on its last step.
                function onStateChanged() {
                    const message = pinForm.bloc.errorMessage
                    if (message !== "" && message !== dialog.lastError && dialog.step === 2)
                        CustomNotification.showError(dialog.contentItem, message)
                    dialog.lastError = message
                }
            }
            property string lastError: ""

            function goTo(step) { dialog.step = step }

            contentItem: Column {
                objectName: "pincodeChangeDialog"
                readonly property int step: dialog.step
                Item {
                    width: parent.width
                    height: 56
                    Label {
                        x: 20
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 76
                        text: S.changeThePincode
                        elide: Text.ElideRight
                        font.pixelSize: 18
                        font.bold: true
                        color: WidgetPalette.onSurface(dialog.dark)
                    }
                    ToolButton {
                        objectName: "closePincodeDialog"
                        text: S.close
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        onClicked: dialog.close()
                        contentItem: Item {
                            implicitWidth: 22
                            implicitHeight: 22
                            SettingsIcon {
                                anchors.centerIn: parent
                                width: 20
                                height: 20
                                name: "close"
                                color: WidgetPalette.onSurface(dialog.dark)
                            }
                        }
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.25)
                }
                Item {
                    width: parent.width
                    height: 420
                    clip: true
                    Row {
                        x: -dialog.step * parent.width
                        Behavior on x { NumberAnimation { duration: 250; easing.type: Easing.InQuad } }
                        Repeater {
                            id: steps
                            model: 3
                            delegate: PinStepPage {
                                required property int index
                                width: dialog.width
                                height: 420
                                step: index
                                active: dialog.step === index
                                form: pinForm.bloc
                                onGoTo: function(step) { dialog.goTo(step) }
                            }
                        }
                    }
                }
            }
        }
    }
}
