import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Clients
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// Adds one customer on this terminal. The new customer reaches every customer list by itself;
// the dialog returns nothing. A failed save keeps everything typed and says why.
//   ClientAddDialog { id: addDialog }   ...   addDialog.open()
Popup {
    id: dialog
    objectName: "clientAddDialog"
    // From the theme itself: an open popup does not follow a change of the window's theme.
    readonly property bool dark: app.theme.isDarkTheme
    Material.theme: dark ? Material.Dark : Material.Light
    readonly property var bloc: holder.item ? holder.item.bloc : null

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    Overlay.modal: Rectangle { color: WidgetPalette.scrim(dialog.dark) }
    width: Overlay.overlay ? Math.min(450, Overlay.overlay.width - 32) : 450
    height: Overlay.overlay ? Math.min(content.implicitHeight, Overlay.overlay.height - 32) : content.implicitHeight
    anchors.centerIn: Overlay.overlay

    background: Rectangle {
        radius: 16
        color: WidgetPalette.card(dialog.dark)
    }

    // A new form, and a new state holder, for every opening.
    Loader {
        id: holder
        active: dialog.visible
        sourceComponent: ClientFormModel {}
    }
    Connections {
        target: dialog.bloc
        function onSaveSucceeded() {
            dialog.close()
            CustomNotification.showSuccess(dialog.parent, S.clientAdded)
        }
        function onSaveFailed(message) {
            CustomNotification.showError(dialog.parent, S.errorOccurred(message))
        }
    }

    function save() {
        if (!dialog.bloc || dialog.bloc.isSaving) return
        const ok = [firstName.validate(), phone.validate()].every(v => v)
        if (ok) dialog.bloc.saved()
    }

    onOpened: firstName.field.forceActiveFocus()
    onClosed: {
        firstName.text = ""
        lastName.text = ""
        phone.setDigits("")
        firstName.missing = false
        phone.incomplete = false
    }

    contentItem: Flickable {
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 20
                Layout.bottomMargin: 12
                spacing: 12
                ClientIcon {
                    name: "person_add"
                    width: 24
                    height: 24
                    color: WidgetPalette.accentText(dialog.Material.theme === Material.Dark)
                }
                Label {
                    Layout.fillWidth: true
                    text: S.addClient
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                ToolButton {
                    objectName: "closeButton"
                    Accessible.name: S.close
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    padding: 10
                    contentItem: SvgGenImage { path: "close"; color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark) }
                    onClicked: dialog.close()
                }
            }
            Rectangle {
                Layout.fillWidth: true
                height: 1
                color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 20
                spacing: 16

                ClientFormField {
                    id: firstName
                    objectName: "firstNameField"
                    Layout.fillWidth: true
                    label: S.firstName + " *"
                    icon: "person_outline"
                    onEdited: (text) => { if (dialog.bloc) dialog.bloc.firstNameChanged(text) }
                    onSubmitted: dialog.save()
                    // What is wrong, not its words: an error shown follows a change of language.
                    property bool missing: false
                    errorText: missing ? S.firstNameIsRequired : ""
                    function validate() {
                        missing = text.trim() === ""
                        return !missing
                    }
                }
                ClientFormField {
                    id: lastName
                    objectName: "lastNameField"
                    Layout.fillWidth: true
                    label: S.lastName
                    icon: "person_outline"
                    onEdited: (text) => { if (dialog.bloc) dialog.bloc.lastNameChanged(text) }
                    onSubmitted: dialog.save()
                }
                PhoneNumberField {
                    id: phone
                    objectName: "phoneField"
                    Layout.fillWidth: true
                    onDigitsEdited: (digits) => { if (dialog.bloc) dialog.bloc.phoneNumberChanged(digits) }
                    onSubmitted: dialog.save()
                    property bool incomplete: false
                    errorText: incomplete ? S.phoneNumberMustBe9DigitsAfter998 : ""
                    function validate() {
                        incomplete = digits !== "" && digits.length !== 9
                        return !incomplete
                    }
                }
                GenderSelector {
                    id: gender
                    Layout.fillWidth: true
                    label: S.gender
                    gender: dialog.bloc ? dialog.bloc.gender : 0
                    onChosen: (value) => { if (dialog.bloc) dialog.bloc.genderChanged(value) }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.bottomMargin: 20
                spacing: 12
                Item { Layout.fillWidth: true }
                CustomOutlinedButton {
                    objectName: "cancelButton"
                    Layout.preferredHeight: 44
                    Layout.preferredWidth: Math.max(100, implicitContentWidth + 32)
                    foregroundColor: WidgetPalette.onSurface(dialog.dark)
                    borderSideWidth: 1
                    pressAction: dialog.bloc && dialog.bloc.isSaving ? null : function() { dialog.close() }
                    ButtonContent { text: S.cancel; color: WidgetPalette.onSurface(dialog.dark) }
                }
                CustomFilledButton {
                    objectName: "saveButton"
                    Layout.preferredHeight: 44
                    Layout.preferredWidth: Math.max(100, implicitContentWidth + 32)
                    pressAction: dialog.bloc && dialog.bloc.isSaving ? null : function() { dialog.save() }
                    ButtonContent {
                        text: S.save
                        busy: dialog.bloc ? dialog.bloc.isSaving : false
                    }
                }
            }
        }
    }
}
