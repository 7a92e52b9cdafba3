import QtQuick
import QtQuick.Controls
import Kelvu.Messages
import Kelvu.Widgets

// The logo, the title and the five fields of a new profile. Nothing typed here is checked,
// kept or sent.
Column {
    id: fields
    spacing: 16

    readonly property var palette_: app.theme.theme
    // How wide the column must be for every field's hint to stand inside its field.
    readonly property real hintRoom: {
        let room = 0
        for (let i = 0; i < children.length; ++i)
            if (children[i].hintRoom !== undefined) room = Math.max(room, children[i].hintRoom)
        return room
    }

    SvgGenImage {
        objectName: "logo"
        SharedElement.tag: "logo"
        path: "assets/icons/kelvu_logo.svg"
        width: parent.width
        height: 50
    }

    Label {
        text: S.creatingANewProfile
        font.pixelSize: 16
        font.bold: true
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    SelfTextFormField {
        objectName: "firstNameField"
        width: parent.width
        label: S.firstName
        hintText: S.pleaseEnterYourFirstName
        autofocus: true
    }
    SelfTextFormField {
        objectName: "lastNameField"
        width: parent.width
        label: S.lastName
        hintText: S.pleaseEnterYourLastNameOptional
    }
    SelfTextFormField {
        objectName: "usernameField"
        width: parent.width
        label: S.username
        hintText: S.pleaseEnterYourUsername
        note: S.signUpUsernameNote
    }
    SelfTextFormField {
        objectName: "passwordField"
        width: parent.width
        label: S.password
        hintText: S.pleaseEnterYourPassword
        obscureText: true
        note: S.signUpPasswordSimilarNote + " \n" + S.signUpPasswordLengthNote
    }
    SelfTextFormField {
        objectName: "passwordConfirmationField"
        width: parent.width
        label: S.passwordConfirmation
        hintText: S.pleaseEnterYourPassword
        obscureText: true
        note: S.signUpPasswordConfirmationNote
    }
}
