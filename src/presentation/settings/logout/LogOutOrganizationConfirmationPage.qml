import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Receipts
import Kelvu.Settings
import Kelvu.Sync
import Kelvu.Widgets
import "qrc:/presentation/client"

// Logging the terminal out of its organisation: everything is synchronised first, and only then
// may the terminal be wiped; what the back office will not take is lost only when the
// administrator agrees, record by record.
Rectangle {
    id: root
    objectName: "logOutOrganizationPage"
    readonly property bool dark: Material.theme === Material.Dark
    readonly property alias logout: controller
    // What each list is: a heading, not a second warning beside the dialog's own.
    readonly property color headingInk: WidgetPalette.secondaryText(dark)
    signal closed(bool result)

    // The keyboard starts on Cancel, and Escape anywhere in the dialog is Cancel.
    Component.onCompleted: {
        Qt.callLater(answers.focusCancel)
        // What the back office refused is listed here: no notice tells it over the dialog.
        app.refusalsListedOnScreen(true)
    }
    Component.onDestruction: app.refusalsListedOnScreen(false)
    Keys.onEscapePressed: event => answers.cancelOnEscape(event)

    implicitWidth: Math.min(550, (Window.window ? Window.window.width : 550) - 32)
    // As high as what it says, but never past the window: then what is above the answers
    // scrolls, and the answers stay in sight.
    implicitHeight: Math.min(content.implicitHeight + answers.implicitHeight + 64,
                             (Window.window ? Window.window.height : 800) - 32)
    // The card every dialog is drawn in.
    radius: 16
    color: WidgetPalette.card(dark)
    border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
    border.width: 0.5

    // What already holds the log-out back shows from the start, and follows each resend.
    SyncBacklogView { id: backlog }

    OrganizationLogout {
        id: controller
        auth: app.authBloc
        sync: app.syncBloc
        terminal: app.terminalWatcherBloc
        connectivity: app.connectivityBloc
        router: app.router
        onLoggedOut: app.theme.setLightTheme()
        // The dialog says how its synchronisation went, once: no notice says it again.
        onRunRequested: app.nextPassToldByScreen()
    }

    // Asked in the dialog's place, so that nothing of it shows around the question.
    LoseRecordsDialog {
        id: loseRecords
        over: root
        records: controller.losses
        onAgreed: ids => controller.logOut(ids)
    }

    Flickable {
        id: scroller
        objectName: "logOutScroller"
        x: 24
        y: 24
        // The scroll bar, when there is one, runs in the right margin: a shown bar is 16 wide,
        // and the text ends 24 from the edge.
        width: root.width - 28
        height: root.height - answers.height - 64
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        ScrollBar.vertical: ScrollBar {
            policy: scroller.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: content
            width: root.width - 48
            spacing: 16

            // The top of every question: what a log-out does, and how to keep the data.
            QuestionHeading {
                Layout.fillWidth: true
                icon: "warning"
                // The warning sign the message begins with is the icon above it.
                title: S.allYourDataWillBeDeletedIfYouLogOut.replace(/^\s*\u26A0\uFE0F?\s*/, "")
                message: S.syncWarningBody
            }
            CustomOutlinedButton {
                id: syncButton
                objectName: "syncAllMyDataButton"
                Layout.fillWidth: true
                // A second line for a long label on a phone, rather than past the outline.
                Layout.preferredHeight: Math.max(44, syncLabel.implicitHeight + 16)
                text: S.syncAllMyData
                foregroundColor: WidgetPalette.accentText(root.dark)
                borderSideColor: root.Material.primary
                borderSideWidth: 1
                pressAction: controller.busy ? null : function() { controller.syncAll() }
                Row {
                    spacing: 10
                    Label {
                        id: syncLabel
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, content.width - 24 - (spinner.visible ? 28 : 0))
                        text: syncButton.text
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    ProgressSpinner {
                        id: spinner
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
                // The dialog's one warning, in the one red of its answer that loses data.
                color: WidgetPalette.readable(controller.messageIsError || !controller.online
                                              ? WidgetPalette.red : WidgetPalette.green, root.dark)
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            // What the server has not taken: a log-out would lose it, so each can be sent again.
            // "Refused" is said only of refusals: a record the server failed or never confirmed
            // is not accepted.
            RefusedRecordList {
                objectName: "refusedOrders"
                Layout.fillWidth: true
                headingColor: root.headingInk
                heading: backlog.refusedOrders.some(o => o.unconfirmed) ? S.notTakenOrdersHoldLogOut
                                                                        : S.refusedOrdersHoldLogOut
                model: backlog.refusedOrders
                delegate: RefusedRecordRow {
                    id: orderRow
                    required property var modelData
                    width: ListView.view.width
                    objectName: "refusedOrder_" + modelData.number
                    title: "#" + modelData.number
                    details: [Format.dayAndTime(modelData.date) + "  \u00B7  "
                              + Format.money(modelData.totalPrice)]
                    reason: modelData.reason
                    unconfirmed: modelData.unconfirmed
                    busy: orderResend.busy
                    ready: orderResend.ready && !controller.busy
                    onSendAgain: orderResend.resend()
                    OrderResend {
                        id: orderResend
                        orderId: orderRow.modelData.id
                        terminalWatcher: app.terminalWatcherBloc
                        syncBloc: app.syncBloc
                        onFailed: message => CustomNotification.showError(root, message)
                        onSucceeded: controller.resent()
                    }
                }
            }
            RefusedRecordList {
                objectName: "refusedClients"
                Layout.fillWidth: true
                headingColor: root.headingInk
                heading: backlog.refusedClients.some(c => c.unconfirmed) ? S.notTakenClientsHoldLogOut
                                                                         : S.refusedClientsHoldLogOut
                model: backlog.refusedClients
                delegate: RefusedClientRow {
                    required property var modelData
                    width: ListView.view.width
                    client: modelData
                    enabled: !controller.busy
                    onResent: controller.resent()
                }
            }
            RefusedRecordList {
                objectName: "refusedShifts"
                Layout.fillWidth: true
                headingColor: root.headingInk
                heading: backlog.refusedShifts.some(t => t.unconfirmed) ? S.notTakenShiftsHoldLogOut
                                                                        : S.refusedShiftsHoldLogOut
                model: backlog.refusedShifts
                delegate: RefusedRecordRow {
                    id: shiftRow
                    required property var modelData
                    width: ListView.view.width
                    objectName: "refusedShift_" + modelData.id
                    title: S.shiftOf(modelData.cashier !== "" ? modelData.cashier : S.unknown)
                    details: [Format.shiftTimes(modelData.start, modelData.end)]
                    reason: modelData.reason
                    unconfirmed: modelData.unconfirmed
                    busy: shiftResend.busy
                    ready: shiftResend.ready && !controller.busy
                    onSendAgain: shiftResend.resend()
                    ShiftResend {
                        id: shiftResend
                        shiftId: shiftRow.modelData.id
                        terminalWatcher: app.terminalWatcherBloc
                        syncBloc: app.syncBloc
                        onFailed: message => CustomNotification.showError(root, message)
                        onSucceeded: controller.resent()
                    }
                }
            }
            // What no synchronisation can ever send: nothing to press but the log-out that loses it.
            RefusedRecordList {
                objectName: "unsendableRecords"
                Layout.fillWidth: true
                headingColor: root.headingInk
                heading: S.unsendableHoldLogOut
                model: backlog.unsendable
                delegate: LostRecordRow {
                    required property var modelData
                    width: ListView.view.width
                    record: modelData
                }
            }
        }
    }

    // The answers of every question: the safe one quiet, the one that wipes the till red.
    DialogButtons {
        id: answers
        x: 24
        y: root.height - height - 24
        width: root.width - 48
        fill: true
        acceptText: S.logOut
        acceptObjectName: "logOutOrganizationButton"
        acceptColor: WidgetPalette.redFill
        canAccept: controller.canLogOut
        busy: controller.busy
        cancelText: S.cancel
        cancelObjectName: "logoutCancelButton"
        canCancel: !controller.busy
        // Over records the back office does not have, only once each is agreed to be lost.
        onAccept: controller.losses.length > 0 ? loseRecords.open() : controller.logOut()
        onCancel: root.closed(controller.cancelResult())
    }
}
