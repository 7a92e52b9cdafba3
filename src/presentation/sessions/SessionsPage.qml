import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Orders
import Kelvu.Widgets
import Kelvu.CartPanel

// Every shift with its orders' count and sum, fifty to a page. The window's width alone decides
// the form, the same in every language: from 1200 wide a table beside a side panel with the
// page's title, every column read without pushing the table sideways (a date goes above its
// time, a heading or a name wraps between its words); narrower, each shift is a card that lists
// the columns under one another.
Page {
    id: page
    objectName: "sessionsPage"
    property var route
    // Where the table and its side panel stand; below, the cards.
    readonly property real tableFrom: 1200
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var columns: [S.cashierName, S.startTime, S.endTime, S.duration, S.status,
                                     S.ordersCount, S.totalPrice]
    // By column: the width of its header and cells on one line; of its cells on one line under a
    // header wrapped between its words; and the least it can wrap to.
    property var naturals: []
    property var wrappedHeadings: []
    property var mins: []
    // The gap between columns: 20 where there is room, down to 12 where words wrap.
    readonly property real gapMin: 20
    readonly property real gapLeast: 12
    readonly property real sidebarWidth: 250
    readonly property real margin: 20
    readonly property bool sidebar: width >= tableFrom
    readonly property bool cards: !sidebar
    readonly property real room: width - 2 * margin - (sidebar ? sidebarWidth : 0)
    readonly property var layout: {
        const n = columns.length
        const nat = columns.map((c, i) => Math.ceil(naturals[i] || 0))
        const low = columns.map((c, i) => Math.ceil(Math.min(mins[i] || 0, nat[i])))
        const sumNat = nat.reduce((a, b) => a + b, 0)
        const gapMax = 50
        if (sumNat + (n - 1) * gapMax <= room) {
            const extra = Math.floor((room - sumNat - (n - 1) * gapMax) / n)
            return { gap: gapMax, widths: nat.map(w => w + extra) }
        }
        if (sumNat + (n - 1) * gapMin <= room)
            return { gap: Math.floor((room - sumNat) / (n - 1)), widths: nat }
        // A heading wraps before a value does: what is left goes to the headings that wrap, the
        // one that needs least first, so that they wrap as little as they can.
        const mid = columns.map((c, i) => Math.ceil(Math.min(Math.max(wrappedHeadings[i] || 0, low[i]), nat[i])))
        let left = room - mid.reduce((a, b) => a + b, 0) - (n - 1) * gapMin
        if (left >= 0) {
            const widths = mid.slice()
            const wrapping = columns.map((c, i) => i).filter(i => nat[i] > mid[i])
                                    .sort((a, b) => (nat[a] - mid[a]) - (nat[b] - mid[b]))
            wrapping.forEach((i, k) => {
                const give = Math.min(nat[i] - mid[i], Math.floor(left / (wrapping.length - k)))
                widths[i] += give
                left -= give
            })
            return { gap: gapMin, widths: widths }
        }
        // One cap for all: columns narrower than it stay on one line, the wider ones share
        // what is left evenly, so no single column is squeezed into a tall stack of lines.
        const sumLow = low.reduce((a, b) => a + b, 0)
        const gap = Math.max(gapLeast, Math.min(gapMin, Math.floor((room - sumLow) / (n - 1))))
        const fit = cap => low.map((w, i) => Math.max(w, Math.min(nat[i], cap)))
        let below = 0
        let above = Math.max(...nat)
        for (let k = 0; k < 24; ++k) {
            const cap = (below + above) / 2
            if (fit(cap).reduce((a, b) => a + b, 0) + (n - 1) * gap <= room) below = cap
            else above = cap
        }
        return { gap: gap, widths: fit(Math.floor(below)) }
    }
    readonly property var widths: layout.widths
    readonly property real spacingX: layout.gap

    function longestWord(text, bold) {
        const metrics = bold ? boldMetrics : plainMetrics
        return Math.max(0, ...String(text).split(/\s+/).map(w => metrics.advanceWidth(w)))
    }
    // Reads every header and cell after the rows or the language changed.
    function measure() {
        const nat = columns.map(() => 0)
        const wrapped = columns.map(() => 0)
        const low = columns.map(() => 0)
        for (let i = 0; i < headers.count; ++i) {
            const h = headers.itemAt(i)
            if (!h) continue
            const word = longestWord(h.text, true) + 1
            nat[i] = Math.max(nat[i], h.implicitWidth + 1)
            wrapped[i] = Math.max(wrapped[i], word)
            low[i] = Math.max(low[i], word)
        }
        for (let r = 0; r < rowsRepeater.count; ++r) {
            const row = rowsRepeater.itemAt(r)
            if (!row) continue
            for (const cell of row.measured()) {
                nat[cell.w] = Math.max(nat[cell.w], cell.natural + 1)
                wrapped[cell.w] = Math.max(wrapped[cell.w], cell.natural + 1)
                low[cell.w] = Math.max(low[cell.w], cell.least + 1)
            }
        }
        naturals = nat
        wrappedHeadings = wrapped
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
        return date ? Format.dateTime(date) : "—"
    }
    function statusText(synced) { return synced ? S.synced : S.notSynced }
    function statusColor(synced) {
        return WidgetPalette.readable(synced ? "#2E7D32" : "#1E88E5", page.dark)
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Rectangle {
            visible: page.sidebar
            Layout.preferredWidth: page.sidebarWidth
            Layout.fillHeight: true
            color: "#263238"
            Column {
                x: 16
                y: 20
                spacing: 16
                CloseCircleButton { objectName: "closePageButton"; onClicked: app.router.pop() }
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
            Layout.margins: page.margin
            spacing: 20
            RowLayout {
                spacing: 12
                CloseCircleButton {
                    objectName: "closePageButton"
                    visible: !page.sidebar
                    onClicked: app.router.pop()
                }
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
                    visible: !sessions.loading && !page.cards
                    clip: true
                    contentWidth: width
                    contentHeight: tableColumn.height
                    flickableDirection: Flickable.VerticalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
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
                                // The cells' one-line and least widths, by column: a time
                                // may put its date above it, a name or a status wrap between
                                // their words; a length, a count and a sum stay on one line.
                                function measured() {
                                    const end = row.active ? badge : endCell
                                    return [
                                        { w: 0, natural: nameCell.implicitWidth, least: page.longestWord(nameCell.text, false) },
                                        { w: 1, natural: startCell.implicitWidth, least: startCell.least },
                                        { w: 2, natural: end.implicitWidth, least: row.active ? badge.implicitWidth : endCell.least },
                                        { w: 3, natural: durationCell.implicitWidth, least: durationCell.implicitWidth },
                                        { w: 4, natural: statusCell.implicitWidth, least: page.longestWord(statusCell.text, true) },
                                        { w: 5, natural: countCell.implicitWidth, least: countCell.implicitWidth },
                                        { w: 6, natural: totalCell.implicitWidth, least: totalCell.implicitWidth }]
                                }
                                color: "transparent"
                                Rectangle { width: parent.width; height: 1; color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35) }
                                Row {
                                    id: cells
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: page.spacingX
                                    SessionCell { id: nameCell; widths: page.widths; w: 0; text: row.unknownCashier ? S.unknown : row.name; onImplicitWidthChanged: page.remeasure() }
                                    DateCell { id: startCell; widths: page.widths; objectName: "sessionStart"; w: 1; when: row.start; onImplicitWidthChanged: page.remeasure() }
                                    Item {
                                        width: page.widths[2] || 0
                                        height: row.active ? badge.height : endCell.height
                                        anchors.verticalCenter: parent.verticalCenter
                                        DateCell { id: endCell; widths: page.widths; objectName: "sessionEnd"; visible: !row.active; w: 2; when: row.end; onImplicitWidthChanged: page.remeasure() }
                                        OngoingBadge { id: badge; objectName: "sessionOngoing"; visible: row.active; anchors.verticalCenter: parent.verticalCenter }
                                    }
                                    SessionCell { id: durationCell; widths: page.widths; objectName: "sessionDuration"; w: 3; text: Format.shortDuration(row.durationSeconds); onImplicitWidthChanged: page.remeasure() }
                                    SessionCell {
                                        id: statusCell
                                        widths: page.widths
                                        w: 4
                                        text: page.statusText(row.synced)
                                        font.bold: true
                                        color: page.statusColor(row.synced)
                                        onImplicitWidthChanged: page.remeasure()
                                    }
                                    SessionCell { id: countCell; widths: page.widths; w: 5; text: String(row.orderCount); onImplicitWidthChanged: page.remeasure() }
                                    SessionCell { id: totalCell; widths: page.widths; w: 6; text: Format.money(row.total); onImplicitWidthChanged: page.remeasure() }
                                }
                            }
                        }
                    }
                }
                ListView {
                    id: cardList
                    objectName: "sessionCards"
                    anchors.fill: parent
                    visible: !sessions.loading && page.cards
                    clip: true
                    spacing: 12
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    model: page.cards ? sessions.rows : null
                    delegate: SessionCard {
                        width: cardList.width
                        dark: page.dark
                        when: page.when
                        statusText: page.statusText
                        statusColor: page.statusColor
                    }
                }
            }
            // One button a page; as many rows of them as a narrow window needs.
            Item {
                id: pager
                readonly property int perRow: Math.max(1, Math.floor((width + 6) / 42))
                readonly property int rows: Math.ceil(sessions.pageCount / perRow)
                Layout.fillWidth: true
                Layout.preferredHeight: sessions.pageCount > 0 ? rows * 42 - 6 : 0
                Flow {
                    width: Math.min(pager.perRow, sessions.pageCount) * 42 - 6
                    anchors.horizontalCenter: parent.horizontalCenter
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
                            // The page shown is heard as the selected one.
                            Accessible.selectable: true
                            Accessible.selected: current
                            width: 36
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
}
