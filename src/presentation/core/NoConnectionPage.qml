import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import "qrc:/presentation/router"
import Kelvu.Messages
import Kelvu.Widgets

// The working area, covered by a blurred layer while the last synchronisation failed. The
// layer takes every pointer event, so nothing beneath can be used until a synchronisation
// succeeds.
Page {
    id: page
    property var route
    objectName: "page_NoConnectionRoute"
    background: null

    readonly property var sync: app.syncBloc
    readonly property var connectivity: app.connectivityBloc
    readonly property var palette_: app.theme.theme

    RouterView {
        id: content
        anchors.fill: parent
        router: page.route ? page.route.childRouter : null
    }

    Item {
        id: cover
        objectName: "noConnectionCover"
        anchors.fill: parent
        visible: page.sync.stopAppUsage

        ShaderEffectSource {
            id: beneath
            anchors.fill: parent
            sourceItem: content
            hideSource: cover.visible
            live: true
            visible: false
        }
        GaussianBlur {
            anchors.fill: parent
            source: beneath
            deviation: 10
            radius: 20
            samples: 41
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(page.palette_.scaffoldBackground.r, page.palette_.scaffoldBackground.g,
                           page.palette_.scaffoldBackground.b, 0.1)
        }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            preventStealing: true
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => wheel.accepted = true
        }

        Loader {
            objectName: "coverBody"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 520)
            sourceComponent: {
                const status = page.connectivity.status
                if (status === "offline")
                    return offlineMessage
                if (status === "online")
                    return page.sync.failureIsNoInternet ? offlineMessageWithRetry : errorBody
                return null
            }
        }
    }

    component Title: Label {
        font.pixelSize: 22
        font.weight: Font.Bold
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    component Body: Label {
        font.pixelSize: 15
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    component RetryButton: CustomFilledButton {
        id: retry
        objectName: "retryButton"
        readonly property bool busy: page.sync.isSyncing
        backgroundColor: "#1B8834"
        radius: 8
        implicitWidth: 200
        implicitHeight: 40
        Layout.preferredWidth: 200
        Layout.preferredHeight: 40
        Layout.alignment: Qt.AlignHCenter
        // Without an action the button is disabled: one synchronisation at a time.
        pressAction: busy ? null : function() { app.retrySync() }

        Item {
            implicitWidth: retry.busy ? 20 : label.implicitWidth
            implicitHeight: retry.busy ? 20 : label.implicitHeight
            BusyIndicator {
                objectName: "retrySpinner"
                anchors.fill: parent
                padding: 0
                running: retry.busy
                visible: retry.busy
                Material.accent: "white"
            }
            Label {
                id: label
                anchors.centerIn: parent
                visible: !retry.busy
                text: S.retry
                color: "white"
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
        }
    }

    Component {
        id: offlineMessage
        OfflineMessage { withRetry: false }
    }
    Component {
        id: offlineMessageWithRetry
        OfflineMessage { withRetry: true }
    }

    component OfflineMessage: ColumnLayout {
        property bool withRetry: false
        objectName: withRetry ? "offlineMessageWithRetry" : "offlineMessage"
        spacing: 8
        Image {
            source: "qrc:/presentation/core/icons/wifi_bad.svg"
            sourceSize: Qt.size(40, 40)
            Layout.alignment: Qt.AlignHCenter
        }
        Title { text: S.networkError }
        Body { text: S.pleaseCheckYourInternetConnectionAndTryAgain }
        Item { visible: withRetry; implicitHeight: 8 }
        RetryButton { visible: withRetry }
    }

    Component {
        id: errorBody
        ColumnLayout {
            objectName: "errorBody"
            spacing: 8
            Title { text: S.somethingWentWrong }
            Body { text: S.pleaseContactTheAdministratorOrTapTheButtonBelowTo }
            Item { implicitHeight: 8 }
            RetryButton {}
            Item { implicitHeight: 16 }
            Label {
                objectName: "errorText"
                // The title above already says that something went wrong: here only the detail.
                text: S.error + ": " + page.sync.failureMessage
                color: "#F44336"
                font.pixelSize: 12
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
