import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Clients
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// The customer's names, phone and gender, with what the terminal knows of it; Reset and Save
// while something differs from the customer as stored.
Item {
    id: tab
    property var bloc: null
    objectName: "clientMainDataTab"
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool isDesktop: windowWidth >= 1200
    readonly property bool isMobile: windowWidth < 800
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var client: bloc ? bloc.client : ({})
    readonly property alias form: form

    ClientMainDataForm {
        id: form
        bloc: tab.bloc
        onFieldsChanged: tab.showFields()
    }

    // The fields follow the form when it changes them (a load, a save, Reset).
    function showFields() {
        if (firstName.text !== form.firstName) firstName.text = form.firstName
        if (lastName.text !== form.lastName) lastName.text = form.lastName
        if (phone.text !== form.phone) phone.setDigits(ClientFormats.phoneDigits(form.phone))
    }
    Component.onCompleted: showFields()

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        RowLayout {
            spacing: 10
            ClientIcon {
                name: "person_outline"
                width: tab.isDesktop ? 24 : 20
                height: width
                color: WidgetPalette.accentText(tab.Material.theme === Material.Dark)
            }
            Label {
                text: S.personalInformation
                font.pixelSize: tab.isDesktop ? 18 : 16
                font.weight: Font.DemiBold
            }
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: fields.implicitHeight + 8
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            // Side by side from 800 wide: the names in halves, the phone in two thirds beside
            // the gender; one under another below that.
            Flow {
                id: fields
                readonly property real full: tab.isMobile ? scroller.width
                                           : Math.min(scroller.width, tab.isDesktop ? 800 : 600)
                readonly property real gap: 16
                width: full
                spacing: gap

                ClientFormField {
                    id: firstName
                    objectName: "firstNameField"
                    width: tab.isMobile ? fields.full : Math.floor((fields.full - fields.gap) / 2)
                    label: S.firstName
                    icon: "badge"
                    errorText: S.text(form.firstNameErrorKey)
                    onEdited: (text) => form.firstName = text
                }
                ClientFormField {
                    id: lastName
                    objectName: "lastNameField"
                    width: tab.isMobile ? fields.full : Math.floor((fields.full - fields.gap) / 2)
                    label: S.lastName
                    icon: "badge"
                    errorText: S.text(form.lastNameErrorKey)
                    onEdited: (text) => form.lastName = text
                }
                PhoneNumberField {
                    id: phone
                    objectName: "phoneField"
                    width: tab.isMobile ? fields.full : Math.floor((fields.full - fields.gap) * 2 / 3)
                    errorText: S.text(form.phoneErrorKey)
                    onDigitsEdited: form.phone = phone.text
                }
                GenderSelector {
                    objectName: "genderSelector"
                    width: tab.isMobile ? fields.full : Math.floor((fields.full - fields.gap) / 3)
                    gender: form.gender
                    onChosen: (value) => form.gender = value
                }

                ClientInformationCard {
                    width: fields.full
                    client: tab.client
                }
            }
        }

        ColumnLayout {
            objectName: "mainDataActions"
            visible: form.hasChanges
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.fillWidth: true
                height: 1
                color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Item { Layout.fillWidth: true }
                CustomOutlinedButton {
                    objectName: "resetButton"
                    Layout.preferredHeight: 44
                    Layout.preferredWidth: Math.max(100, implicitContentWidth + 32)
                    foregroundColor: WidgetPalette.onSurface(tab.dark)
                    borderSideWidth: 1
                    pressAction: function() { form.reset() }
                    ButtonContent { text: S.reset; color: WidgetPalette.onSurface(tab.dark) }
                }
                CustomFilledButton {
                    objectName: "saveChangesButton"
                    Layout.preferredHeight: 44
                    Layout.preferredWidth: Math.max(150, implicitContentWidth + 32)
                    pressAction: tab.bloc && tab.bloc.isSaving ? null : function() { form.save() }
                    ButtonContent {
                        text: tab.bloc && tab.bloc.isSaving ? S.saving : S.saveChanges
                        icon: tab.bloc && tab.bloc.isSaving ? "" : "save"
                    }
                }
            }
        }
    }
}
