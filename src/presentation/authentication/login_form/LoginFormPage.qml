import QtQuick
import QtQuick.Controls
import Kelvu.Authentication
import Kelvu.Widgets
import "../organization_selection"

// The account sign-in of a terminal that is not set up yet. A sign-in opens the selection of
// organisation and terminal with the account's tokens; nothing is stored before the download.
Page {
    id: page
    property var route
    objectName: "page_LoginFormRoute"
    // Here because the back office ended the session, not for a first sign-in or a log-out.
    readonly property bool sessionEnded: !!(route && route.args.sessionEnded)

    readonly property var palette_: app.theme.theme
    readonly property bool desktop: width >= 600

    background: Rectangle {
        color: page.palette_.scaffoldBackground
        // A tap outside the fields takes the keyboard focus away.
        TapHandler { onTapped: page.forceActiveFocus() }
    }

    LoginFormPageModel {
        id: model
        onFailure: (message) => CustomNotification.showError(page, message)
        onSignedIn: page.openSelectionSheet()
    }

    // Each opening starts afresh: its own state holders, organisations fetched again.
    function openSelectionSheet() {
        const sheet = sheetComponent.createObject(page, { model: model.newSelectionSheet() })
        sheet.open()
    }
    Component {
        id: sheetComponent
        SelectionSheet {}
    }

    Loader {
        anchors.fill: parent
        sourceComponent: page.desktop ? desktopForm : mobileForm
    }
    Component {
        id: desktopForm
        Item {
            objectName: "loginFormDesktop"
            Flickable {
                id: scroller
                anchors.fill: parent
                anchors.bottomMargin: version.height + 24
                contentWidth: width
                contentHeight: Math.max(height, fields.implicitHeight + 48)
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                LoginFields {
                    id: fields
                    // Wide enough for the hints of the language shown (Russian's are long).
                    width: Math.min(440, Math.max(300, hintRoom))
                    anchors.centerIn: parent
                    bloc: model.loginBloc
                    desktop: true
                    sessionEnded: page.sessionEnded
                }
            }
            AppVersionText {
                id: version
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
            }
        }
    }
    Component {
        id: mobileForm
        Flickable {
            objectName: "loginFormMobile"
            contentWidth: width
            contentHeight: Math.max(height, mobileFields.implicitHeight + 48)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            LoginFields {
                id: mobileFields
                width: parent.width - 48
                anchors.centerIn: parent
                bloc: model.loginBloc
                desktop: false
                sessionEnded: page.sessionEnded
            }
        }
    }
}
