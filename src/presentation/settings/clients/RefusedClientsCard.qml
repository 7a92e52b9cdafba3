import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Sync
import Kelvu.Widgets
import "qrc:/presentation/client"

// The customers the server refused, deleted ones too (the list below no longer shows those),
// each with what it holds on this till only and its resend; hidden while there is none.
Rectangle {
    id: root
    objectName: "refusedClientsCard"
    property bool compact: false
    readonly property bool dark: Material.theme === Material.Dark

    visible: list.count > 0
    implicitHeight: column.implicitHeight + (compact ? 24 : 32)
    radius: 12
    color: WidgetPalette.card(dark)
    border.width: 1
    border.color: WidgetPalette.withAlpha(WidgetPalette.red, 0.5)

    SyncBacklogView { id: backlog }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: root.compact ? 12 : 16
        spacing: 4
        Label {
            Layout.fillWidth: true
            text: backlog.refusedClients.some(c => c.unconfirmed) ? S.notTakenClientsTitle
                                                                  : S.refusedClientsTitle
            color: WidgetPalette.readable(WidgetPalette.red, root.dark)
            font.pixelSize: root.compact ? 14 : 16
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        RefusedRecordList {
            id: list
            Layout.fillWidth: true
            heading: S.refusedClientsBody
            headingColor: WidgetPalette.secondaryText(root.dark)
            rowsShown: root.compact ? 2.5 : 3.5
            model: backlog.refusedClients
            delegate: RefusedClientRow {
                required property var modelData
                width: ListView.view.width
                client: modelData
            }
        }
    }
}
