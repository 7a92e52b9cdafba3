import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// The second question before a log-out that would lose records the back office does not have:
// each one named, in words that say it is lost for good. Only the red answer logs out, and only
// over the records shown here.
DialogFrame {
    id: root
    // The records, as OrganizationLogout.losses gives them when the dialog opens.
    property var records: []
    signal agreed(var ids)

    objectName: "loseRecordsDialog"
    title: S.loseRecordsTitle
    preferredWidth: 560
    centred: true
    destroyOnClose: false
    closePolicy: Popup.CloseOnEscape

    Label {
        objectName: "loseRecordsBody"
        width: parent.width
        text: S.loseRecordsBody(root.records.length)
        wrapMode: Text.Wrap
        font.pixelSize: 15
        color: WidgetPalette.readable(WidgetPalette.red, root.dark)
    }
    ListView {
        id: list
        objectName: "loseRecordsList"
        width: parent.width
        // The window's height minus the title, the words and the buttons; a half row more says
        // that the list scrolls.
        height: Math.min(contentHeight,
                         Math.max(120, (root.parent ? root.parent.height : 600) - 300))
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.records
        ScrollBar.vertical: ScrollBar {}
        delegate: LostRecordRow {
            required property var modelData
            width: ListView.view.width
            record: modelData
        }
    }
    DialogButtons {
        width: parent.width
        fill: root.width < 480
        acceptObjectName: "loseRecordsAndLogOutButton"
        cancelObjectName: "keepRecordsButton"
        acceptText: S.loseRecordsAndLogOut(root.records.length)
        acceptColor: WidgetPalette.redFill
        onCancel: root.close()
        onAccept: {
            const ids = root.records.map(record => record.id)
            root.close()
            root.agreed(ids)
        }
    }
}
