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
    // Each column as wide as its header and cells on one line when the page has room; else the
    // gaps close up to 20 and the columns wrap at word boundaries, down to their longest word.
    // Only when even that is wider than the page does the table scroll sideways, with its bar.
    property var naturals: []
    property var mins: []
    readonly property real gapMin: 20
    readonly property var layout: {
        const n = columns.length
        const room = table.width
        const nat = columns.map((c, i) => Math.ceil(naturals[i] || 0))
        const low = columns.map((c, i) => Math.ceil(Math.min(mins[i] || 0, nat[i])))
        const sumNat = nat.reduce((a, b) => a + b, 0)
        const sumLow = low.reduce((a, b) => a + b, 0)
        const gapMax = narrow ? 20 : 50
        if (sumNat + (n - 1) * gapMax <= room) {
            const extra = Math.floor((room - sumNat - (n - 1) * gapMax) / n)
            return { gap: gapMax, widths: nat.map(w => w + extra) }
        }
        if (sumNat + (n - 1) * gapMin <= room)
            return { gap: Math.floor((room - sumNat) / (n - 1)), widths: nat }
        if (sumLow + (n - 1) * gapMin >= room)
            return { gap: gapMin, widths: low }
        // One cap for all: columns narrower than it stay on one line, the wider ones share
        // what is left evenly, so no single column is squeezed into a tall stack of lines.
        const fit = cap => low.map((w, i) => Math.max(w, Math.min(nat[i], cap)))
        let below = 0
        let above = Math.max(...nat)
        for (let k = 0; k < 24; ++k) {
            const cap = (below + above) / 2
            if (fit(cap).reduce((a, b) => a + b, 0) + (n - 1) * gapMin <= room) below = cap
            else above = cap
        }
        return { gap: gapMin, widths: fit(Math.floor(below)) }
    }
    readonly property var widths: layout.widths
    readonly property real spacingX: layout.gap

    function longestWord(text, bold) {
        const metrics = bold ? boldMetrics : plainMetrics
        return Math.max(0, ...String(text).split(/\s+/).map(w => metrics.advanceWidth(w)))
    }
    // Reads every shown header and cell after the rows or the language changed.
    function measure() {
        const nat = columns.map(() => 0)
        const low = columns.map(() => 0)
        const take = (i, natural, least) => {
            nat[i] = Math.max(nat[i], natural)
            low[i] = Math.max(low[i], least)
        }
        for (let i = 0; i < headers.count; ++i) {
            const h = headers.itemAt(i)
            if (h) take(i, h.implicitWidth + 1, longestWord(h.text, true) + 1)
        }
        for (let r = 0; r < rowsRepeater.count; ++r) {
            const row = rowsRepeater.itemAt(r)
            if (!row) continue
            for (const cell of row.measured()) take(cell.w, cell.natural + 1, cell.least + 1)
        }
        naturals = nat
        mins = low
    }
    function remeasure() { Qt.callLater(measure) }
    onColumnsChanged: remeasure()

    SessionsPageModel { id: sessions; Component.onCompleted: showPage(0) }
    Label { id: boldProbe; visible: false; font.bold: true }
    FontMetrics { id: boldMetrics; font: boldProbe.font }
    Label { id: plainProbe; visible: false }
    FontMetrics { id: plainMetrics; font: plainProbe.font }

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
                    anchors.left: parent.left
                    anchors.right: parent.right
                    // The sideways bar sits under the last row, where the eye is, not at the
                    // foot of a tall page.
                    height: Math.min(parent.height, contentHeight + 14)
                    visible: !sessions.loading
                    clip: true
                    contentWidth: tableColumn.width
                    contentHeight: tableColumn.height
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    // When the columns go past the edge the bar and a fade over the cut side say
                    // the table scrolls.
                    readonly property bool moreRight: contentX + width < contentWidth - 1
                    readonly property bool moreLeft: contentX > 1
                    ScrollBar.horizontal: ScrollBar {
                        policy: table.contentWidth > table.width ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                    }
                    Column {
                        id: tableColumn
                        Item {
                          width: headerRow.width
                          height: Math.max(48, headerRow.height + 16)
                          Row {
                            id: headerRow
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: page.spacingX
                            Repeater {
                                id: headers
                                model: page.columns
                                Label {
                                    required property string modelData
                                    required property int index
                                    width: page.widths[index] || implicitWidth
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData
                                    font.bold: true
                                    wrapMode: Text.WordWrap
                                    onImplicitWidthChanged: page.remeasure()
                                }
                            }
                          }
                        }
                        Repeater {
                            id: rowsRepeater
                            onCountChanged: page.remeasure()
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
                                height: Math.max(48, cells.height + 16)
                                // The cells' one-line and longest-word widths, by column.
                                function measured() {
                                    const out = []
                                    for (const cell of [nameCell, startCell, endCell, durationCell, statusCell, countCell, totalCell]) {
                                        if (cell === endCell && page.narrow) continue
                                        const badgeShown = cell === endCell && row.active
                                        out.push({ w: cell.w,
                                                   natural: badgeShown ? badge.implicitWidth : cell.implicitWidth,
                                                   least: badgeShown ? badge.implicitWidth : page.longestWord(cell.text, cell.font.bold) })
                                    }
                                    return out
                                }
                                color: "transparent"
                                Rectangle { width: parent.width; height: 1; color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35) }
                                Row {
                                    id: cells
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: page.spacingX
                                    SessionCell { id: nameCell; widths: page.widths; w: 0; text: row.unknownCashier ? S.unknown : row.name; onImplicitWidthChanged: page.remeasure() }
                                    SessionCell { id: startCell; widths: page.widths; objectName: "sessionStart"; w: 1; text: page.when(row.start); onImplicitWidthChanged: page.remeasure() }
                                    Item {
                                        visible: !page.narrow
                                        width: page.widths[2] || 0
                                        height: row.active ? badge.height : endCell.height
                                        anchors.verticalCenter: parent.verticalCenter
                                        SessionCell { id: endCell; widths: page.widths; visible: !row.active; w: 2; text: page.when(row.end); onImplicitWidthChanged: page.remeasure() }
                                        Rectangle {
                                            id: badge
                                            visible: row.active
                                            anchors.verticalCenter: parent.verticalCenter
                                            radius: 10
                                            // The green that white text reads on.
                                            color: WidgetPalette.green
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
                                    SessionCell { id: durationCell; widths: page.widths; objectName: "sessionDuration"; w: page.narrow ? 2 : 3; text: Format.shortDuration(row.durationSeconds); onImplicitWidthChanged: page.remeasure() }
                                    SessionCell {
                                        id: statusCell
                                        widths: page.widths
                                        w: page.narrow ? 3 : 4
                                        text: row.synced ? S.synced : S.notSynced
                                        font.bold: true
                                        color: WidgetPalette.readable(row.synced ? "#2E7D32" : "#1E88E5", page.Material.theme === Material.Dark)
                                        onImplicitWidthChanged: page.remeasure()
                                    }
                                    SessionCell { id: countCell; widths: page.widths; w: page.narrow ? 4 : 5; text: String(row.orderCount); onImplicitWidthChanged: page.remeasure() }
                                    SessionCell { id: totalCell; widths: page.widths; w: page.narrow ? 5 : 6; text: Format.money(row.total); onImplicitWidthChanged: page.remeasure() }
                                }
                            }
                        }
                    }
                }
                EdgeFade { objectName: "sessionsMoreRight"; y: table.y; height: table.height - 14; background: page.Material.backgroundColor; anchors.right: table.right; shown: table.visible && table.moreRight }
                EdgeFade { objectName: "sessionsMoreLeft"; y: table.y; height: table.height - 14; background: page.Material.backgroundColor; anchors.left: table.left; shown: table.visible && table.moreLeft; mirrored: true }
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
}
