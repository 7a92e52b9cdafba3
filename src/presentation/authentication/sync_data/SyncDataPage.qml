import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Kelvu.Authentication
import Kelvu.Messages
import Kelvu.Widgets
import "../sync_success"

// Fills the terminal with the chosen organisation's data, step by step, and ends on the cashier
// list. In migration mode the terminal already has its data: the user starts the run, and it
// ends on the cashier login. There is no way back: the page is left by replacing every page.
Page {
    id: page
    property var route
    objectName: "page_SyncDataRoute"
    readonly property var palette_: app.theme.theme
    // Shown only once the final step stored the organisation and terminal.
    readonly property bool succeeded: model.allLoaded && model.isAllDataSaved
    readonly property bool saveFailed: model.allLoaded && !model.isAllDataSaved && model.allDataErrorMessage !== ""
    // A step failed: nothing more comes until the download is started again.
    readonly property bool stopped: model.anyFailed || saveFailed
    readonly property var steps: model.steps
    // Once done on a wide window, the steps and what ends the download stand side by side, so
    // the whole page fits without scrolling.
    readonly property bool sideBySide: succeeded && width >= 1000
    readonly property real columnWidth: sideBySide ? Math.min(520, (width - 32 - 24) / 2)
                                                   : Math.min(560, width - 32)

    background: Rectangle { color: page.palette_.scaffoldBackground }

    SyncDataPageModel {
        id: model
        route: page.route
    }

    // What ends the download is below the steps: bring it into view when it comes.
    function showEnd() {
        Qt.callLater(() => {
            scrollToEnd.to = Math.max(0, scroller.contentHeight - scroller.height)
            scrollToEnd.restart()
        })
    }
    NumberAnimation {
        id: scrollToEnd
        target: scroller
        property: "contentY"
        duration: 300
        easing.type: Easing.OutCubic
    }
    onSucceededChanged: if (succeeded) showEnd()
    // The success section grows as it loads (the cashier list comes later), and a new window
    // size lays the page out again: keep its end in view.
    Connections {
        target: scroller
        function onContentHeightChanged() { if (page.succeeded || page.saveFailed) page.showEnd() }
        function onHeightChanged() { if (page.succeeded || page.saveFailed) page.showEnd() }
    }
    onSaveFailedChanged: if (saveFailed) showEnd()
    // The offer to save the cashier list ends the download once the list has been read.
    readonly property string cashierListStatus: successSection.item && !model.isMigration
        ? successSection.item.bloc.status : ""
    onCashierListStatusChanged: if (cashierListStatus === "success" || cashierListStatus === "failed") {
        model.cashierListRead()
        // The download's pages and their records are gone by now: let the script heap and the
        // scene's spare textures and glyph caches go too, rather than carry them through the day.
        gc()
        if (page.Window.window) page.Window.window.releaseResources()
    }

    function continueToCashierLogin() {
        const window = page.Window.window
        if (window && window.visibility !== Window.Maximized && window.visibility !== Window.FullScreen)
            window.showMaximized()
        model.continueToCashierLogin()
    }

    // The logo and the headline stay in view: centred with the steps while all fits, at the top
    // with the steps scrolling under them when it does not.
    Column {
        id: header
        objectName: "progressHeader"
        visible: model.syncStarted
        readonly property real below: progressView.implicitHeight + (pinned.visible ? pinned.height + 24 : 0)
        y: Math.max(24, (page.height - height - 16 - below) / 2)
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(560, page.width - 32)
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
            objectName: "headline"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            // Once everything is in, the page says so rather than asking to wait; once a step
            // failed, that the download stopped.
            text: page.succeeded ? S.synchronizationComplete
                  : page.stopped ? S.downloadStopped
                  : model.isMigration ? S.updatingWorkspace : S.synchronizingWorkspace
            font.bold: true
            font.pixelSize: 22
        }
        Label {
            objectName: "pleaseWaitLine"
            visible: !page.succeeded
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.stopped ? S.downloadStoppedHint : S.pleaseDontCloseOrExitThisScreenPleaseWait
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.topMargin: model.syncStarted ? header.y + header.height + 16 : 0
        anchors.bottomMargin: pinned.visible ? pinned.height + 24 : 0
        contentWidth: width
        contentHeight: model.syncStarted ? progressView.implicitHeight + 24
                                         : Math.max(height, migrationView.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Grid {
            id: progressView
            objectName: "progressView"
            visible: model.syncStarted
            anchors.horizontalCenter: parent.horizontalCenter
            columns: page.sideBySide ? 2 : 1
            spacing: page.sideBySide ? 24 : 16

            ProgressCard {
                width: page.columnWidth
                progress: model.progress
                percent: model.progressPercent
                // One row per step for the whole page, fed the step's state as it changes: a
                // new list of rows for every state would show no fade, and made nine rows again
                // on the UI thread at every step of the download.
                Repeater {
                    model: page.steps.length
                    delegate: SyncStepRow {
                        required property int index
                        objectName: "step_" + step.key
                        width: parent.width
                        step: page.steps[index]
                        // After a failure the steps not reached give up their places.
                        collapsed: model.anyFailed && !step.shown
                    }
                }
            }

            // The final step failed: the data is in, but the terminal is not set up.
            Rectangle {
                objectName: "saveFailure"
                visible: page.saveFailed
                width: page.columnWidth
                height: saveError.implicitHeight + 32
                radius: 12
                color: WidgetPalette.withAlpha(page.palette_.error, 0.1)
                Label {
                    id: saveError
                    x: 16
                    width: parent.width - 32
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.Wrap
                    color: WidgetPalette.readable(page.palette_.error, Material.theme === Material.Dark)
                    text: S.errorOccurred(model.allDataErrorMessage)
                }
            }

            Loader {
                id: successSection
                objectName: "successSection"
                width: page.columnWidth
                visible: active
                active: page.succeeded
                opacity: 0
                sourceComponent: model.isMigration ? migrationDone : cashierList
                onLoaded: fade.start()
                NumberAnimation on opacity { id: fade; running: false; from: 0; to: 1; duration: 500 }
            }
        }

        Column {
            id: migrationView
            objectName: "migrationView"
            visible: !model.syncStarted
            width: Math.min(480, scroller.width - 32)
            anchors.centerIn: parent
            spacing: 16

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 112
                height: 112
                radius: 56
                color: WidgetPalette.withAlpha(page.palette_.primary, 0.12)
                SvgGenImage {
                    anchors.centerIn: parent
                    path: "system_update"
                    color: WidgetPalette.accentText(page.palette_.dark)
                    width: 56
                    height: 56
                }
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: S.updatingWorkspace
                font.bold: true
                font.pixelSize: 22
            }
            Label {
                objectName: "migrationText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                text: S.workspaceImprovedSyncNeeded
            }
            Item { width: 1; height: 8 }
            CustomFilledButton {
                objectName: "startMigrationButton"
                width: parent.width
                height: 44
                radius: 8
                pressAction: function() { model.startMigration() }
                Label {
                    text: S.startSynchronizingData
                    color: "#FFFFFF"
                    font.pixelSize: 14
                    font.weight: Font.Medium
                }
            }
        }
    }

    ScrollEdgeFade {
        flickable: scroller
        edge: Qt.TopEdge
        backdrop: page.palette_.scaffoldBackground
    }
    ScrollEdgeFade {
        flickable: scroller
        edge: Qt.BottomEdge
        backdrop: page.palette_.scaffoldBackground
    }

    // Reload after a failed step (the whole download again), or after a failed final step
    // (only that step).
    CustomFilledButton {
        id: pinned
        objectName: "reloadButton"
        visible: model.syncStarted && (model.anyFailed || page.saveFailed)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        // As wide as the steps above it, not the whole window.
        width: progressView.width
        height: 44
        radius: 8
        pressAction: function() { model.anyFailed ? model.reload() : model.retrySave() }
        Label {
            text: S.reload
            color: "#FFFFFF"
            font.pixelSize: 14
            font.weight: Font.Medium
        }
    }

    Component {
        id: cashierList
        CashierListCard {}
    }
    Component {
        id: migrationDone
        Rectangle {
            objectName: "migrationDone"
            implicitHeight: doneColumn.implicitHeight + 48
            radius: 12
            color: WidgetPalette.withAlpha(page.palette_.primary, page.palette_.dark ? 0.16 : 0.08)
            Column {
                id: doneColumn
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 12
                SvgGenImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    path: "check_circle"
                    color: WidgetPalette.accentText(page.palette_.dark)
                    width: 56
                    height: 56
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: S.allDataSynchronizedSuccessfully
                    font.bold: true
                }
                CustomFilledButton {
                    objectName: "continueButton"
                    width: parent.width
                    height: 44
                    radius: 8
                    pressAction: page.continueToCashierLogin
                    Row {
                        spacing: 8
                        Label {
                            text: S.continueTitle
                            color: "#FFFFFF"
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        SvgGenImage {
                            path: "arrow_forward"
                            color: "#FFFFFF"
                            width: 18
                            height: 18
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }
}
