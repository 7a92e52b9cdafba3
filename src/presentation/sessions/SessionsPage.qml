import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Orders
import Kelvu.Widgets
import Kelvu.CartPanel

// Every shift in a table, fifty to a page, with its orders' count and sum.
Page {
    id: page
    objectName: "sessionsPage"
    property var route
    readonly property bool narrow: width < 800
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var columns: narrow
        ? [S.cashierName, S.startTime, S.duration, S.status, S.ordersCount, S.totalPrice]
        : [S.cashierName, S.startTime, S.endTime, S.duration, S.status, S.ordersCount, S.totalPrice]
    // At least as wide as the column's bold header and, for the status, its longest word, so that
    // no language's "not synced" or header is cut short.
    readonly property var widths: {
        const base = narrow ? [140, 170, 120, 90, 100, 140] : [170, 190, 190, 150, 100, 110, 150]
        const status = narrow ? 3 : 4
        const words = Math.max(boldMetrics.advanceWidth(S.synced), boldMetrics.advanceWidth(S.notSynced))
        return base.map((w, i) => Math.ceil(Math.max(w, boldMetrics.advanceWidth(columns[i]) + 2,
                                                     i === status ? words + 2 : 0)))
    }
    readonly property real spacingX: narrow ? 20 : 50

    SessionsPageModel { id: sessions; Component.onCompleted: showPage(0) }
    Label { id: boldProbe; visible: false; font.bold: true }
    FontMetrics { id: boldMetrics; font: boldProbe.font }

    function when(date) {
        return date ? sessions.dateText(date, S.localeName) : "—"
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Rectangle {
            visible: !page.narrow
            Layout.preferredWidth: 250
            Layout.fillHeight: true
            color: "#263238"
            Column {
                x: 16
                y: 20
                spacing: 16
                CloseBadge { onClicked: app.router.pop() }
                Label {
                    text: S.staffShifts
                    color: "#FFFFFF"
                    font.pixelSize: 20
                    font.bold: true
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            spacing: 20
            RowLayout {
                spacing: 12
                CloseBadge { visible: page.narrow; onClicked: app.router.pop(); dark: true }
                Label { text: S.sessions; font.pixelSize: 24; font.bold: true }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: sessions.loading
                    running: visible
                }
                Flickable {
                    id: table
                    objectName: "sessionsTable"
                    anchors.fill: parent
                    visible: !sessions.loading
                    clip: true
                    contentWidth: tableColumn.width
                    contentHeight: tableColumn.height
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    // On a phone the columns go past the edge: the bar says the table scrolls.
                    ScrollBar.horizontal: ScrollBar {
                        policy: table.contentWidth > table.width ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                    }
                    Column {
                        id: tableColumn
                        Row {
                            spacing: page.spacingX
                            height: 48
                            Repeater {
                                model: page.columns
                                Label {
                                    required property string modelData
                                    required property int index
                                    width: page.widths[index]
                                    height: 48
                                    verticalAlignment: Text.AlignVCenter
                                    text: modelData
                                    font.bold: true
                                    elide: Text.ElideRight
                                }
                            }
                        }
                        Repeater {
                            model: sessions.rows
                            Rectangle {
                                id: row
                                required property string name
                                required property var start
                                required property var end
                                required property bool active
                                required property bool synced
                                required property var durationSeconds
                                required property int orderCount
                                required property double total
                                required property bool unknownCashier
                                objectName: "sessionRow"
                                width: cells.width
                                height: 48
                                color: "transparent"
                                Rectangle { width: parent.width; height: 1; color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35) }
                                Row {
                                    id: cells
                                    spacing: page.spacingX
                                    height: 48
                                    Cell { w: 0; text: row.unknownCashier ? S.unknown : row.name }
                                    Cell { objectName: "sessionStart"; w: 1; text: page.when(row.start) }
                                    Item {
                                        visible: !page.narrow
                                        width: page.widths[2]
                                        height: 48
                                        Cell { visible: !row.active; w: 2; text: page.when(row.end) }
                                        Rectangle {
                                            visible: row.active
                                            anchors.verticalCenter: parent.verticalCenter
                                            radius: 10
                                            color: "#10B981"
                                            implicitWidth: ongoing.implicitWidth + 16
                                            implicitHeight: 22
                                            Label {
                                                id: ongoing
                                                anchors.centerIn: parent
                                                text: "◷ " + S.ongoing.toLowerCase()
                                                color: "#FFFFFF"
                                                font.pixelSize: 12
                                                font.bold: true
                                            }
                                        }
                                    }
                                    Cell { objectName: "sessionDuration"; w: page.narrow ? 2 : 3; text: Format.shortDuration(row.durationSeconds) }
                                    Cell {
                                        w: page.narrow ? 3 : 4
                                        text: row.synced ? S.synced : S.notSynced
                                        font.bold: true
                                        color: row.synced ? "#2E7D32" : "#1E88E5"
                                    }
                                    Cell { w: page.narrow ? 4 : 5; text: String(row.orderCount) }
                                    Cell { w: page.narrow ? 5 : 6; text: Format.money(row.total) }
                                }
                            }
                        }
                    }
                }
            }
            Row {
                Layout.alignment: Qt.AlignHCenter
                spacing: 6
                Repeater {
                    model: sessions.pageCount
                    // Small rounded squares, like the other pages' page buttons.
                    AbstractButton {
                        id: pageButton
                        required property int index
                        readonly property bool current: index === sessions.currentPage
                        objectName: "sessionsPage" + (index + 1)
                        text: String(index + 1)
                        width: Math.max(36, pageLabel.implicitWidth + 20)
                        height: 36
                        hoverEnabled: true
                        onClicked: sessions.showPage(index)
                        background: Rectangle {
                            radius: 8
                            color: pageButton.current ? WidgetPalette.green
                                   : pageButton.hovered ? "#D5D5D5" : "#E0E0E0"
                        }
                        contentItem: Label {
                            id: pageLabel
                            text: pageButton.text
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 14
                            font.weight: pageButton.current ? Font.Bold : Font.Normal
                            color: pageButton.current ? "#FFFFFF" : "#000000"
                        }
                    }
                }
            }
        }
    }

    component Cell: Label {
        property int w: 0
        width: page.widths[w]
        height: 48
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    component CloseBadge: RoundButton {
        property bool dark: false
        objectName: "closePageButton"
        width: 40
        height: 40
        text: "✕"
        Material.background: dark ? "#263238" : Qt.rgba(1, 1, 1, 0.15)
        Material.foreground: "#FFFFFF"
    }
}
