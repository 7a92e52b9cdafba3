import QtQuick
import QtQuick.Controls

// A registration form for a new back-office profile. No screen opens it yet, it has no state
// holder, and its Sign Up button does nothing: it shows the fields and leads back to sign-in.
Page {
    id: page
    property var route
    objectName: "page_SignUpFormRoute"

    readonly property var palette_: app.theme.theme
    readonly property bool desktop: width >= 600

    background: Rectangle {
        color: page.palette_.scaffoldBackground
        // A tap outside the fields takes the keyboard focus away.
        TapHandler { onTapped: page.forceActiveFocus() }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: page.desktop ? desktopForm : mobileForm
    }
    Component {
        id: desktopForm
        SignUpFormDesktop {}
    }
    Component {
        id: mobileForm
        SignUpFormMobile {}
    }
}
