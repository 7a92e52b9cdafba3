import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Settings
import Kelvu.Widgets

// Logging the terminal out of its organisation: everything is synchronised first, and only then
// may the terminal be wiped.
Rectangle {
    id: root
    objectName: "logOutOrganizationPage"
    readonly property bool dark: Material.theme === Material.Dark
    readonly property alias logout: controller
    signal closed(bool result)

    implicitWidth: Math.min(550, (Window.window ? Window.window.width : 550) - 32)
    implicitHeight: content.implicitHeight + 48
    radius: 10
    color: WidgetPalette.card(dark)

    OrganizationLogout {
        id: controller
        auth: app.authBloc
        sync: app.syncBloc
        terminal: app.terminalWatcherBloc
        connectivity: app.connectivityBloc
        router: app.router
        onLoggedOut: app.theme.setLightTheme()
    }

    ColumnLayout {
        id: content
        x: 24
        y: 24
        width: root.width - 48
        spacing: 16

        Label {
            Layout.fillWidth: true
            text: S.allYourDataWillBeDeletedIfYouLogOut
            color: WidgetPalette.red
            font.pixelSize: 20
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: S.syncWarningBody
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Button {
            id: syncButton
            objectName: "syncAllMyDataButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            flat: true
            enabled: !controller.busy
            onClicked: controller.syncAll()
            Accessible.name: S.syncAllMyData
            background: Rectangle {
                radius: 6
                color: syncButton.hovered ? WidgetPalette.withAlpha(root.Material.primary, 0.08) : "transparent"
                border.width: 1
                border.color: root.Material.primary
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 10
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: S.syncAllMyData
                        font.weight: Font.DemiBold
                        color: root.Material.primary
                    }
                    BusyIndicator {
                        objectName: "syncSpinner"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: controller.syncing
                        running: visible
                        width: 20
                        height: 20
                    }
                }
            }
        }
        Label {
            objectName: "logoutMessage"
            Layout.fillWidth: true
            visible: text !== ""
            text: controller.message !== "" ? controller.message
                  : (controller.syncRequested && !controller.online ? S.no_internet : "")
            color: controller.messageIsError || !controller.online ? WidgetPalette.red : WidgetPalette.green
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        Flow {
            Layout.fillWidth: true
            layoutDirection: Qt.RightToLeft
            spacing: 12
            Button {
                id: logOutButton
                objectName: "logOutOrganizationButton"
                enabled: controller.canLogOut
                text: S.logOut.toUpperCase()
                Material.background: WidgetPalette.red
                Material.foreground: "#FFFFFF"
                onClicked: controller.logOut()
                contentItem: Row {
                    spacing: 8
                    BusyIndicator {
                        visible: controller.busy
                        running: visible
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        Material.accent: "#FFFFFF"
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: logOutButton.text
                        font.weight: Font.DemiBold
                        color: logOutButton.enabled ? "#FFFFFF" : WidgetPalette.disabled(root.dark)
                    }
                }
            }
            Button {
                objectName: "logoutCancelButton"
                text: S.cancel.toUpperCase()
                enabled: !controller.busy
                Material.background: root.Material.primary
                Material.foreground: "#FFFFFF"
                onClicked: root.closed(controller.cancelResult())
            }
        }
    }
}
