import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Authentication
import Kelvu.Messages
import Kelvu.Widgets

// A cashier forgot the PIN: the administrator who set the terminal up signs in again and saves
// the cashiers' list with their PINs. Opened over the cashier login page and goes back to it.
Page {
    id: page
    property var route
    objectName: "page_CashierForgotPasswordRoute"

    readonly property var palette_: app.theme.theme
    readonly property var bloc: model.loginBloc

    background: Rectangle {
        color: page.palette_.scaffoldBackground
        // A tap outside the fields takes the keyboard focus away.
        TapHandler { onTapped: page.forceActiveFocus() }
    }

    CashierForgotPasswordPageModel {
        id: model
        onUsernameFilled: usernameField.text = model.username
        onNotice: (kind, message) => {
            if (kind === "success") CustomNotification.showSuccess(page, message)
            else if (kind === "warning") CustomNotification.showWarning(page, message)
            else if (kind === "info") CustomNotification.showInfo(page, message)
            else CustomNotification.showError(page, message)
        }
        onLeave: app.router.pop()
    }
    Component.onCompleted: Qt.callLater(model.start)

    // Field errors show from the first submission on, and follow every state after it.
    function validateFields() {
        for (const field of [usernameField, passwordField]) {
            if (page.bloc.showError) field.runValidation()
            else field.field.errorText = ""
        }
    }
    Connections {
        target: page.bloc
        function onStateChanged() { page.validateFields() }
    }

    function submit() {
        if (!model.busy) page.bloc.submitted()
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.bottomMargin: version.height + 24
        contentWidth: width
        contentHeight: Math.max(height, form.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: form
            objectName: "forgotPasswordForm"
            width: Math.min(300, scroller.width - 32)
            anchors.centerIn: parent
            spacing: 16

            // The logo keeps its own colours: tinted in one colour it would be a plain square.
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

            SelfTextFormField {
                id: usernameField
                objectName: "usernameField"
                width: parent.width
                label: S.username
                hintText: S.pleaseEnterYourUsername
                readOnly: model.usernameReadOnly
                validate: function() { return page.bloc.usernameIsEmpty ? S.pleaseEnterYourUsername : "" }
                onChanged: (text) => page.bloc.usernameChanged(text)
                onTapOutside: page.forceActiveFocus()
            }

            SelfTextFormField {
                id: passwordField
                objectName: "passwordField"
                width: parent.width
                label: S.password
                hintText: S.pleaseEnterYourPassword
                obscureText: true
                autofocus: true
                validate: function() { return page.bloc.passwordIsEmpty ? S.pleaseEnterYourPassword : "" }
                onChanged: (text) => page.bloc.passwordChanged(text)
                onSubmitted: page.submit()
                onTapOutside: page.forceActiveFocus()
            }

            // While busy the button keeps its colour under a white spinner, and takes no press.
            CustomFilledButton {
                id: signInButton
                objectName: "signInButton"
                // Named while the spinner stands in for its label too.
                text: S.signIn
                width: parent.width
                height: 40
                radius: 10
                pressAction: model.busy ? null : page.submit
                disabledFillColor: model.busy ? Material.primary : WidgetPalette.withAlpha(WidgetPalette.onSurface(page.palette_.dark), 0.12)
                Label {
                    visible: !model.busy
                    text: S.signIn
                    color: "#FFFFFF"
                    font.pixelSize: 14
                    font.weight: Font.Medium
                }
                ProgressSpinner {
                    objectName: "signInProgress"
                    parent: signInButton
                    anchors.centerIn: parent
                    visible: model.busy
                    width: 20
                    height: 20
                }
            }
        }
    }

    AppVersionText {
        id: version
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
    }

    RoundButton {
        objectName: "closeButton"
        Accessible.name: S.close
        x: 16
        y: 16
        width: 44
        height: 44
        padding: 0
        Material.background: page.palette_.card
        Material.elevation: 1
        contentItem: Item {
            SvgGenImage {
                anchors.centerIn: parent
                path: "close"
                color: page.palette_.onSurface
                width: 20
                height: 20
            }
        }
        onClicked: app.router.pop()
    }
}
