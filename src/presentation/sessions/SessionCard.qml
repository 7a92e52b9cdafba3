import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets

// One shift where the window has no room for the table: its cashier and status on top, then each
// other column of the table under its header, one to a line.
Rectangle {
    id: card
    required property string name
    required property var start
    required property var end
    required property bool active
    required property bool synced
    required property var durationSeconds
    required property int orderCount
    required property double total
    required property bool unknownCashier
    property bool dark: false
    // The page's texts of a time and of a status, and the status's colour.
    property var when: function(date) { return "" }
    property var statusText: function(synced) { return "" }
    property var statusColor: function(synced) { return "black" }

    objectName: "sessionCard"
    implicitHeight: content.implicitHeight + 24
    radius: 12
    color: WidgetPalette.card(dark)
    border.width: 1
    border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)

    component Header: Label {
        Layout.alignment: Qt.AlignTop
        color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
    }
    component Value: Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.WordWrap
    }

    ColumnLayout {
        id: content
        x: 12
        y: 12
        width: card.width - 24
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                objectName: "sessionCashier"
                Layout.fillWidth: true
                text: card.unknownCashier ? S.unknown : card.name
                font.pixelSize: 15
                font.bold: true
                elide: Text.ElideRight
            }
            Label {
                text: card.statusText(card.synced)
                font.bold: true
                color: card.statusColor(card.synced)
            }
        }
        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 12
            rowSpacing: 6
            Header { text: S.startTime }
            Value { objectName: "sessionStart"; text: card.when(card.start) }
            Header { text: S.endTime }
            // One of the two: a layout leaves out what is not shown.
            Value { objectName: "sessionEnd"; visible: !card.active; text: card.when(card.end) }
            OngoingBadge {
                objectName: "sessionOngoing"
                visible: card.active
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            }
            Header { text: S.duration }
            Value { objectName: "sessionDuration"; text: Format.shortDuration(card.durationSeconds) }
            Header { text: S.ordersCount }
            Value { text: String(card.orderCount) }
            Header { text: S.totalPrice }
            Value { text: Format.money(card.total); font.bold: true }
        }
    }
}
