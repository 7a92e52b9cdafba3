import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Kelvu.Messages
import Kelvu.Widgets

// The first page: the logo while the start-up decision is made, then whatever the decision asks
// for takes the whole screen. A decision already taken when the page is built counts too; one
// that failed shows its error with a retry.
Page {
    id: page
    property var route
    objectName: "page_SplashRoute"

    readonly property var palette_: app.theme.theme
    readonly property var auth: app.authBloc
    readonly property bool failed: auth.status === "failed"
    property bool leaving: false

    background: Rectangle { color: page.palette_.scaffoldBackground }

    // Maximised first, unless the window already is; then on.
    function follow() {
        if (page.leaving || page.auth.status === "initial" || page.failed)
            return
        page.leaving = true
        const window = page.Window.window
        if (window && window.visibility !== Window.Maximized && window.visibility !== Window.FullScreen) {
            window.showMaximized()
            maximised.restart()
        } else {
            page.leave()
        }
    }
    function leave() {
        if (!app.followStartUpDecision())
            page.leaving = false
    }

    Connections {
        target: page.auth
        function onStateChanged() { page.follow() }
    }
    Connections {
        target: page.Window.window
        function onVisibilityChanged() {
            if (maximised.running && page.Window.window.visibility === Window.Maximized) {
                maximised.stop()
                page.leave()
            }
        }
    }
    // A window manager that does not maximise must not hold the start up.
    Timer {
        id: maximised
        interval: 1000
        onTriggered: page.leave()
    }
    Component.onCompleted: Qt.callLater(page.follow)

    // The logo keeps its own colours: tinted in one colour it would be a plain square.
    SvgGenImage {
        id: logo
        objectName: "splashLogo"
        path: "assets/icons/kelvu_logo.svg"
        width: Math.min(220, page.width * 0.5)
        height: 72
        anchors.centerIn: parent
        anchors.verticalCenterOffset: page.failed ? -80 : 0
        Behavior on anchors.verticalCenterOffset { NumberAnimation { duration: 200 } }
    }

    Column {
        objectName: "startUpFailure"
        visible: page.failed
        anchors.top: logo.bottom
        anchors.topMargin: 32
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(420, page.width - 48)
        spacing: 12

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: S.error_occurred
            font.pixelSize: 18
            font.bold: true
            color: page.palette_.onSurface
        }
        Label {
            objectName: "startUpFailureText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 6
            elide: Text.ElideRight
            // A known cause in the user's words; any other as the error gave it.
            text: page.auth.errorMessage === "" ? ""
                  : S.startUpFailed(page.auth.errorCause !== "" ? S.text(page.auth.errorCause)
                                                                : page.auth.errorMessage)
            font.pixelSize: 14
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        }
        Item { width: 1; height: 4 }
        CustomFilledButton {
            objectName: "startUpRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 160
            height: 44
            pressAction: function() { page.auth.checkedAuth() }
            Label {
                text: S.retry
                color: "#FFFFFF"
                font.pixelSize: 14
                font.weight: Font.Medium
            }
        }
    }

    AppVersionText {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
    }
}
