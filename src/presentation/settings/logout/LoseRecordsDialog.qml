import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// The second question before a log-out that would lose records the back office does not have:
// each one named, in words that say it is lost for good. Only the red answer logs out, and only
// over the records shown here.
QuestionDialog {
    id: dialog
    // The records, as OrganizationLogout.losses gives them.
    property var records: []
    signal agreed(var ids)

    objectName: "loseRecordsDialog"
    // From the theme itself: an open popup does not follow a change of the window's theme.
    Material.theme: app.theme.isDarkTheme ? Material.Dark : Material.Light
    destroyOnClose: false
    preferredWidth: 520
    icon: "warning"
    question: S.loseRecordsTitle
    message: S.loseRecordsBody(records.length)
    yesText: S.loseRecordsAndLogOut(records.length)
    noText: S.cancel
    yesObjectName: "loseRecordsAndLogOutButton"
    noObjectName: "keepRecordsButton"
    details: ListView {
        objectName: "loseRecordsList"
        width: parent ? parent.width : 0
        // What the window leaves beside the question and its answers; a half row more says
        // that the list scrolls.
        height: Math.min(contentHeight,
                         Math.max(120, (dialog.parent ? dialog.parent.height : 600) - 380))
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.records
        ScrollBar.vertical: ScrollBar {}
        delegate: LostRecordRow {
            required property var modelData
            width: ListView.view.width
            record: modelData
        }
    }
    // The ids shown when the answer came: what the administrator agreed to lose.
    onConfirmed: agreed(records.map(record => record.id))
}
