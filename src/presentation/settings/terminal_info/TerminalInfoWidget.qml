import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// Which organisation and terminal this installation works for, and when its data were last
// brought from the server. Compact below 600 pixels of its own width. Inside a titled card
// it goes without its own title.
Rectangle {
    id: root
    objectName: "terminalInfoWidget"
    property bool showTitle: true
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool compact: width < 600
    readonly property var watcher: app.terminalWatcherBloc
    // Empty before the first synchronisation.
    // Before the first synchronisation there is no time to show: a dash says so, where an empty
    // value would leave the row looking unfinished.
    readonly property string lastUpdate: app.syncBloc.formattedLastUpdateDate || "\u2014"

    implicitHeight: column.height + 2 * column.y
    radius: compact ? 6 : 8
    color: app.theme.theme.card
    border.width: 1
    border.color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.3)

    Column {
        id: column
        x: root.compact ? 14 : 20
        y: root.compact ? 14 : 18
        width: root.width - 2 * x
        spacing: 0

        Label {
            objectName: "terminalInfoTitle"
            visible: root.showTitle
            text: S.selectedTerminal
            font.pixelSize: root.compact ? 16 : 18
            font.bold: true
            color: WidgetPalette.onSurface(root.dark)
            bottomPadding: root.compact ? 10 : 14
        }
        TerminalInfoRow {
            compact: root.compact
            dark: root.dark
            objectName: "organizationRow"
            icon: "business"
            label: S.organization
            value: root.watcher.organizationName
        }
        InfoDivider {}
        TerminalInfoRow {
            compact: root.compact
            dark: root.dark
            objectName: "terminalRow"
            icon: "computer"
            label: S.terminal
            value: root.watcher.terminalName
        }
        InfoDivider {}
        TerminalInfoRow {
            compact: root.compact
            dark: root.dark
            objectName: "lastUpdatedRow"
            icon: "sync"
            label: S.lastUpdated("")
            value: root.lastUpdate
        }
    }
}
