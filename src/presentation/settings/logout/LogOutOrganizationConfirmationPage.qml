import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Receipts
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
        // What already holds the log-out back shows before the first press.
        Component.onCompleted: readLeftovers()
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
            color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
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
        CustomOutlinedButton {
            id: syncButton
            objectName: "syncAllMyDataButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            text: S.syncAllMyData
            foregroundColor: WidgetPalette.accentText(root.dark)
            borderSideColor: root.Material.primary
            borderSideWidth: 1
            pressAction: controller.busy ? null : function() { controller.syncAll() }
            Row {
                spacing: 10
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: syncButton.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                ProgressSpinner {
                    objectName: "syncSpinner"
                    color: WidgetPalette.accentText(root.dark)
                    anchors.verticalCenter: parent.verticalCenter
                    visible: controller.syncing
                    width: 18
                    height: 18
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
        // The orders the server refused: a log-out would lose them, so each can be sent again.
        ColumnLayout {
            objectName: "refusedOrders"
            Layout.fillWidth: true
            visible: controller.refusedOrders.length > 0
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: S.refusedOrdersHoldLogOut
                color: WidgetPalette.readable(WidgetPalette.red, root.dark)
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            ListView {
                id: refusedList
                Layout.fillWidth: true
                // Three rows and a half at most: more scroll, and the half row says so.
                Layout.preferredHeight: Math.min(contentHeight, 3.5 * 56)
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: controller.refusedOrders
                ScrollBar.vertical: ScrollBar {}
                delegate: Item {
                    id: row
                    required property var modelData
                    width: refusedList.width
                    height: Math.max(56, rowContent.implicitHeight + 16)
                    objectName: "refusedOrder_" + modelData.number

                    OrderResend {
                        id: resender
                        orderId: row.modelData.id
                        terminalWatcher: app.terminalWatcherBloc
                        syncBloc: app.syncBloc
                        onFailed: message => CustomNotification.showError(root, message)
                        onSucceeded: controller.resent()
                    }
                    RowLayout {
                        id: rowContent
                        anchors.fill: parent
                        anchors.rightMargin: 8
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: "#" + row.modelData.number
                                elide: Text.ElideRight
                                font.pixelSize: 14
                                font.bold: true
                            }
                            Label {
                                Layout.fillWidth: true
                                text: Qt.formatDateTime(row.modelData.date, "yyyy-MM-dd HH:mm")
                                      + "  \u00B7  " + Format.money(row.modelData.totalPrice)
                                // Narrow, the total goes under the date rather than out of sight.
                                wrapMode: Text.Wrap
                                font.pixelSize: 12
                                color: WidgetPalette.grey
                            }
                        }
                        CustomFilledButton {
                            objectName: "sendAgainButton"
                            Layout.preferredHeight: 36
                            Layout.preferredWidth: sendAgainRow.implicitWidth + 24
                            backgroundColor: WidgetPalette.green
                            text: S.sendAgain
                            pressAction: resender.ready && !controller.busy
                                         ? function() { resender.resend() } : null
                            Row {
                                id: sendAgainRow
                                spacing: 8
                                ProgressSpinner {
                                    visible: resender.busy
                                    width: 16
                                    height: 16
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Label {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: S.sendAgain
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)
                    }
                }
            }
        }
        Flow {
            Layout.fillWidth: true
            layoutDirection: Qt.RightToLeft
            spacing: 12
            CustomFilledButton {
                id: logOutButton
                objectName: "logOutOrganizationButton"
                height: 44
                width: Math.max(120, logOutRow.implicitWidth + 40)
                backgroundColor: WidgetPalette.red
                text: S.logOut.toUpperCase()
                pressAction: controller.canLogOut ? function() { controller.logOut() } : null
                Row {
                    id: logOutRow
                    spacing: 8
                    ProgressSpinner {
                        visible: controller.busy
                        width: 16
                        height: 16
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: logOutButton.text
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                }
            }
            CustomFilledButton {
                id: cancelButton
                objectName: "logoutCancelButton"
                height: 44
                width: Math.max(110, cancelLabel.implicitWidth + 40)
                backgroundColor: WidgetPalette.green
                text: S.cancel.toUpperCase()
                pressAction: controller.busy ? null : function() { root.closed(controller.cancelResult()) }
                Label {
                    id: cancelLabel
                    text: cancelButton.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
