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
        InfoRow {
            objectName: "organizationRow"
            icon: "business"
            label: S.organization
            value: root.watcher.organizationName
        }
        Divider {}
        InfoRow {
            objectName: "terminalRow"
            icon: "computer"
            label: S.terminal
            value: root.watcher.terminalName
        }
        Divider {}
        InfoRow {
            objectName: "lastUpdatedRow"
            icon: "sync"
            label: S.lastUpdated("")
            value: root.lastUpdate
        }
    }

    component Divider: Rectangle {
        width: column.width
        height: 1
        color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.2)
    }

    component InfoRow: Item {
        id: row
        property string icon: ""
        property string label: ""
        property string value: ""
        readonly property real iconSize: root.compact ? 20 : 24
        width: column.width
        height: (root.compact ? compactBody.height : regularBody.height) + (root.compact ? 20 : 24)

        Rectangle {
            id: badge
            y: root.compact ? 10 : 12
            width: row.iconSize + (root.compact ? 12 : 16)
            height: width
            radius: 8
            color: WidgetPalette.withAlpha(root.Material.primary, 0.1)
            SettingsIcon {
                anchors.centerIn: parent
                width: row.iconSize
                height: width
                name: row.icon
                color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
            }
        }
        // Compact: the label beside the icon, the value under it from the label's start.
        Column {
            id: compactBody
            visible: root.compact
            y: badge.y
            width: parent.width
            Item {
                width: parent.width
                height: badge.height
                Label {
                    x: badge.width + 12
                    width: parent.width - x
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.label
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                }
            }
            Label {
                x: 44
                width: parent.width - x
                text: row.value
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                font.pixelSize: 14
                font.bold: true
                color: WidgetPalette.onSurface(root.dark)
            }
        }
        Column {
            id: regularBody
            visible: !root.compact
            x: badge.width + 16
            y: badge.y + Math.max(0, (badge.height - height) / 2)
            width: parent.width - x
            spacing: 2
            Label {
                width: parent.width
                text: row.label
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                maximumLineCount: 2
                font.pixelSize: 13
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
            }
            Label {
                objectName: row.objectName + "Value"
                width: parent.width
                text: row.value
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                font.pixelSize: 16
                font.bold: true
                color: WidgetPalette.onSurface(root.dark)
            }
        }
    }
}
