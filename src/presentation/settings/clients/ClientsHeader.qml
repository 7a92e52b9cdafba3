import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import "qrc:/presentation/client"

// The customer settings' header: the title with the pull from the server and Add Client; in
// the compact form the title above a full-width Add Client.
Item {
    id: root
    property bool compact: false
    property var addAction: null
    // Off while the list's empty view offers both, with what each does: a second pair here
    // would only repeat them.
    property bool actionsShown: true

    implicitHeight: compact ? compactColumn.implicitHeight : wideRow.implicitHeight

    // The title beside the buttons where all three fit, above them where not.
    readonly property bool titleBeside: !actionsShown
                                        || width >= wideTitle.implicitWidth + wideSync.implicitWidth
                                                     + wideAdd.Layout.preferredWidth + 2 * 12

    ColumnLayout {
        id: wideRow
        visible: !root.compact
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12
        Label {
            visible: !root.titleBeside
            Layout.fillWidth: true
            text: S.clients
            font.pixelSize: 24
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                id: wideTitle
                visible: root.titleBeside
                Layout.fillWidth: true
                text: S.clients
                font.pixelSize: 24
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Item { visible: !root.titleBeside; Layout.fillWidth: true }
            SyncClientsListButton {
                id: wideSync
                objectName: "headerSyncButton"
                visible: root.actionsShown
                Layout.preferredHeight: 44
            }
            CustomFilledButton {
                id: wideAdd
                objectName: "headerAddButton"
                visible: root.actionsShown
                Layout.preferredHeight: 44
                Layout.preferredWidth: implicitContentWidth + 32
                backgroundColor: WidgetPalette.green
                pressAction: root.addAction
                ButtonContent { text: S.addClient; icon: "person_add" }
            }
        }
    }

    ColumnLayout {
        id: compactColumn
        visible: root.compact
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: S.clients
            font.pixelSize: 20
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        CustomFilledButton {
            objectName: "compactAddButton"
            visible: root.actionsShown
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            elevation: 2
            pressAction: root.addAction
            ButtonContent { text: S.addClient; icon: "person_add" }
        }
    }
}
