import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// The top of a page of the selection sheet: back (when the page can go back), the title
// centred, and close.
Item {
    id: header
    property string title: ""
    property bool canGoBack: false
    readonly property var palette_: app.theme.theme

    signal backPressed()
    signal closePressed()

    implicitHeight: 56

    SheetIconButton {
        objectName: "sheetBackButton"
        visible: header.canGoBack
        icon_: "chevron_left"
        Accessible.name: S.back
        anchors.left: parent.left
        anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        onClicked: header.backPressed()
    }
    Label {
        objectName: "sheetTitle"
        anchors.centerIn: parent
        width: parent.width - 2 * 56
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        textFormat: Text.StyledText
        text: header.title
        // Read out as the words shown, not as the markup that makes them bold.
        Accessible.name: header.title.replace(/<[^>]*>/g, "")
        font.pixelSize: 16
    }
    SheetIconButton {
        objectName: "sheetCloseButton"
        icon_: "close"
        Accessible.name: S.close
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        onClicked: header.closePressed()
    }
}
