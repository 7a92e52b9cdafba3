import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import "qrc:/presentation/settings/logout"

// The last page of the selection sheet: the chosen terminal and how much it will download.
// Its start button replaces every page by the first download; when the till holds records of
// another organisation or terminal that are not on the server, it asks first, naming them.
Item {
    id: page
    objectName: "syncDataInfoPage"
    property var sheet: null
    property var model: null
    property var organization: ({})
    property var terminal: ({})
    readonly property var palette_: app.theme.theme
    readonly property var info: model ? model.syncDataInfo : null
    readonly property var summary: model ? model.summary : ({})
    // "loading", "failure" or "summary": the part shown, cross-faded when it changes. An answer
    // about an earlier choice counts as none.
    readonly property string shown: model ? model.summaryStatus : "loading"
    readonly property bool hasSummary: shown === "summary"

    function onFetchSyncDataInfo() { page.model.fetchSyncDataInfo() }

    readonly property var otherTill: model ? model.otherTill : ({})
    property bool otherTillLost: false

    // Asked in the sheet's place. Losing the records goes on with this download; the safe
    // answer, Escape included, goes back to choose their organisation and terminal.
    LoseRecordsDialog {
        id: otherTillQuestion
        objectName: "otherTillRecordsDialog"
        over: page.sheet
        records: page.otherTill.records || []
        question: S.otherTillRecordsTitle
        message: S.otherTillRecordsBody(records.length, page.otherTill.organization || "",
                                        page.otherTill.terminal || "")
        yesText: S.loseRecordsAndGoOn(records.length)
        noText: S.chooseThatTerminal
        yesObjectName: "loseOtherTillRecordsButton"
        noObjectName: "chooseOtherTillButton"
        onAgreed: ids => {
            page.otherTillLost = true
            page.model.startDownloadLosing(ids)
        }
        onClosed: {
            if (page.otherTillLost) return
            page.model.keepOtherTillRecords()
            page.sheet.backToStart()
        }
    }
    onOtherTillChanged: if (page.otherTill.records && !otherTillQuestion.opened) otherTillQuestion.open()

    SheetHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: S.organization + "<b>" + page.organization.name + "</b>"
        canGoBack: true
        onBackPressed: page.sheet.back()
        onClosePressed: page.sheet.close()
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        contentWidth: width
        contentHeight: content.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            x: 16
            width: parent.width - 32
            spacing: 8

            SheetSubheader {
                width: parent.width
                text: S.selectedTerminal
                onReloadPressed: page.onFetchSyncDataInfo()
            }

            Rectangle {
                objectName: "selectedTerminalCard"
                width: parent.width
                height: 56
                radius: 10
                color: page.palette_.card
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    SvgGenImage {
                        path: "check_circle"
                        color: WidgetPalette.accentText(page.palette_.dark)
                        width: 24
                        height: 24
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        text: page.terminal.name || ""
                        font.bold: true
                        font.pixelSize: 15
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }

            Label {
                topPadding: 8
                text: S.foundData
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                font.pixelSize: 13
            }

            Item {
                width: parent.width
                height: page.shown === "summary" ? summaryCard.height : 100

                Label {
                    objectName: "summaryMessage"
                    anchors.fill: parent
                    opacity: page.shown === "summary" ? 0 : 1
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 250 } }
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                    text: page.shown === "failure" ? page.info.failureMessage : S.loadingPleaseWait
                }

                Rectangle {
                    id: summaryCard
                    objectName: "summaryCard"
                    width: parent.width
                    height: rows.implicitHeight
                    radius: 10
                    color: page.palette_.card
                    opacity: page.shown === "summary" ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 250 } }
                    Column {
                        id: rows
                        width: parent.width
                        Repeater {
                            model: [
                                { key: "products", title: S.products },
                                { key: "categories", title: S.categories },
                                { key: "clients", title: S.clients },
                                { key: "cashiers", title: S.cashiers }
                            ]
                            delegate: Column {
                                required property var modelData
                                required property int index
                                width: rows.width
                                Rectangle {
                                    visible: index > 0
                                    width: parent.width - 32
                                    x: 16
                                    height: 1
                                    color: page.palette_.divider
                                }
                                Item {
                                    width: parent.width
                                    height: 48
                                    Label {
                                        anchors.left: parent.left
                                        anchors.leftMargin: 16
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: modelData.title
                                        font.bold: true
                                    }
                                    Label {
                                        objectName: "count_" + modelData.key
                                        anchors.right: parent.right
                                        anchors.rightMargin: 16
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: page.summary[modelData.key] !== undefined ? String(page.summary[modelData.key]) : ""
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Item { width: 1; height: 8 }

            CustomFilledButton {
                id: startButton
                objectName: "startSynchronizingButton"
                width: parent.width
                height: 40
                radius: 8
                backgroundColor: "#FF1B8834"
                pressAction: page.hasSummary && !page.model.starting
                             ? function() { page.model.startDownload() } : null
                Label {
                    text: S.startSynchronizingData
                    color: startButton.Material.foreground
                    font.pixelSize: 14
                    font.weight: Font.Medium
                }
            }

            Label {
                objectName: "startFailure"
                visible: text !== ""
                width: parent.width
                wrapMode: Text.Wrap
                color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
                text: page.model ? page.model.startFailure : ""
            }
        }
    }
}
