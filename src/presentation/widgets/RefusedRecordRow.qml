import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages

// One record the server refused or has not accepted: what it is, what it holds, why (the server's
// own words for a refusal), and the button that sends it again (a spinner while it goes); or a
// record that nothing can send.
Item {
    id: row
    property string title: ""
    // Lines under the title: when it was made, what it holds; empty ones are left out.
    property var details: []
    // Refused: the server's words, in the server's language; not refused: the failure as the
    // till told it (what the answer's status means, the server's words marked as its own).
    // Maybe empty.
    property string reason: ""
    // Not refused: the server failed the record or never confirmed it, and may hold it.
    property bool unconfirmed: false
    property bool busy: false
    property bool ready: true
    // False for a record nothing can send again: the row only names it.
    property bool canSendAgain: true
    signal sendAgain()
    readonly property bool dark: Material.theme === Material.Dark

    implicitHeight: Math.max(56, content.implicitHeight + 16)

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "refusedTitle"
                Layout.fillWidth: true
                text: row.title
                elide: Text.ElideRight
                font.pixelSize: 14
                font.bold: true
            }
            Repeater {
                model: row.details.filter(line => line !== "")
                Label {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    // Narrow, a long line goes on under itself rather than out of sight.
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: WidgetPalette.secondaryText(row.dark)
                }
            }
            Label {
                objectName: "refusalReason"
                Layout.fillWidth: true
                visible: row.reason !== "" || row.unconfirmed
                text: row.reason === "" ? S.notConfirmedByServer
                      : row.unconfirmed ? row.reason : S.serverSaid(row.reason)
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.pixelSize: 12
                font.italic: true
                color: WidgetPalette.readable(WidgetPalette.red, row.dark)
            }
        }
        CustomFilledButton {
            objectName: "sendAgainButton"
            visible: row.canSendAgain
            Layout.preferredHeight: 36
            Layout.preferredWidth: sendAgainRow.implicitWidth + 24
            backgroundColor: WidgetPalette.green
            text: S.sendAgain
            // Each row's button says which record it sends.
            Accessible.name: S.sendAgain + ": " + row.title
            pressAction: row.ready ? function() { row.sendAgain() } : null
            Row {
                id: sendAgainRow
                spacing: 8
                ProgressSpinner {
                    visible: row.busy
                    width: 16
                    height: 16
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.sendAgain
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)
    }
}
