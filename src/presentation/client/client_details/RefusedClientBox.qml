import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Sync
import Kelvu.Widgets
import ".."

// Over a customer the server refused: that what changed here is on this till only, what it
// holds, the server's words and the resend; nothing for any other customer.
Rectangle {
    id: box
    objectName: "refusedClientBox"
    property string clientId: ""
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var refusal: {
        const refused = backlog.refusedClients
        for (let i = 0; i < refused.length; ++i)
            if (refused[i].id === box.clientId) return refused[i]
        return null
    }

    visible: refusal !== null
    implicitHeight: visible ? column.implicitHeight + 24 : 0
    radius: 12
    color: WidgetPalette.card(dark)
    border.width: 1
    border.color: WidgetPalette.withAlpha(WidgetPalette.red, 0.5)

    SyncBacklogView { id: backlog }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 4
        Label {
            Layout.fillWidth: true
            text: box.refusal && box.refusal.unconfirmed ? S.notTakenClientBox : S.refusedClientBox
            color: WidgetPalette.readable(WidgetPalette.red, box.dark)
            font.pixelSize: 13
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Loader {
            Layout.fillWidth: true
            active: box.refusal !== null
            sourceComponent: RefusedClientRow { client: box.refusal }
        }
    }
}
