import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// The sign-in form's column: logo, title, user name, password, the sign-in button and the
// language row. The desktop form also submits on Enter in the password field.
Column {
    id: form
    objectName: "loginFields"
    property var bloc: null
    property bool desktop: true
    // The back office ended the session: the form says so above its fields.
    property bool sessionEnded: false
    readonly property var palette_: app.theme.theme
    // How wide the column must be for every field's hint to stand inside its field.
    readonly property real hintRoom: Math.max(usernameField.hintRoom, passwordField.hintRoom)

    spacing: 16

    // Field errors show from the first submission on and follow every state after it.
    function validateFields() {
        for (const field of [usernameField, passwordField]) {
            if (form.bloc.showError) field.runValidation()
            else field.field.errorText = ""
        }
    }
    Connections {
        target: form.bloc
        function onStateChanged() { form.validateFields() }
    }
    // The other layout's form, made when the window crosses 600 pixels, shows the same errors.
    Component.onCompleted: if (form.bloc) form.validateFields()

    // The logo keeps its own colours: tinted in one colour the current asset is a plain square.
    SvgGenImage {
        objectName: "logo"
        SharedElement.tag: "kelvu-logo"
        path: "assets/icons/kelvu_logo.svg"
        width: parent.width
        height: 50
    }

    Label {
        text: S.logInToYourProfile
        font.pixelSize: 16
        font.bold: true
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    Rectangle {
        objectName: "sessionEndedNotice"
        visible: form.sessionEnded
        width: parent.width
        height: notice.implicitHeight + 24
        radius: 10
        color: WidgetPalette.tint(WidgetPalette.orange, form.palette_.dark)
        border.width: 1
        border.color: WidgetPalette.withAlpha(WidgetPalette.orange, 0.5)
        Row {
            id: notice
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10
            SvgGenImage {
                path: "info"
                width: 20
                height: 20
                color: WidgetPalette.readable(WidgetPalette.orange, form.palette_.dark, 3)
            }
            Column {
                width: parent.width - 30
                spacing: 2
                Label {
                    objectName: "sessionEndedTitle"
                    text: S.expired_token_title
                    font.pixelSize: 14
                    font.bold: true
                    width: parent.width
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "sessionEndedMessage"
                    text: S.expired_token_message
                    font.pixelSize: 13
                    width: parent.width
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    SelfTextFormField {
        id: usernameField
        objectName: "usernameField"
        width: parent.width
        label: S.username
        hintText: S.pleaseEnterYourUsername
        autofocus: true
        validate: function() { return form.bloc.usernameIsEmpty ? S.pleaseEnterYourUsername : "" }
        onChanged: (text) => form.bloc.usernameChanged(text)
    }

    SelfTextFormField {
        id: passwordField
        objectName: "passwordField"
        width: parent.width
        label: S.password
        hintText: S.pleaseEnterYourPassword
        obscureText: true
        validate: function() { return form.bloc.passwordIsEmpty ? S.pleaseEnterYourPassword : "" }
        onChanged: (text) => form.bloc.passwordChanged(text)
        onSubmitted: if (form.desktop) form.bloc.submitted()
    }

    // While a sign-in runs the button keeps its colour under a white spinner and takes no press.
    CustomFilledButton {
        id: signInButton
        objectName: "signInButton"
        // Named while the spinner stands in for its label too.
        text: S.signIn
        width: parent.width
        height: form.desktop ? 40 : 45
        radius: 10
        pressAction: form.bloc.isSubmitting ? null : function() { form.bloc.submitted() }
        disabledFillColor: form.bloc.isSubmitting ? Material.primary : WidgetPalette.withAlpha(WidgetPalette.onSurface(form.palette_.dark), 0.12)
        Label {
            visible: !form.bloc.isSubmitting
            text: S.signIn
            color: "#FFFFFF"
            font.pixelSize: 14
            font.weight: Font.Medium
        }
        ProgressSpinner {
            objectName: "signInProgress"
            parent: signInButton
            anchors.centerIn: parent
            visible: form.bloc.isSubmitting
            width: 15
            height: 15
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        color: form.palette_.divider
    }

    LanguageRow {
        width: parent.width
    }
}
