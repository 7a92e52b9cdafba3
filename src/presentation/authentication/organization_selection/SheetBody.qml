import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// What a page's list shows: the loading text, a failure's message, or the tiles.
Item {
    id: body
    property bool hasResult: false
    property string failureMessage: ""
    default property alias tiles: list.data
    implicitHeight: !hasResult || failureMessage !== "" ? 100 : list.implicitHeight

    Label {
        objectName: "sheetMessage"
        visible: !body.hasResult || body.failureMessage !== ""
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        text: body.hasResult ? body.failureMessage : S.loadingPleaseWait
    }
    Column {
        id: list
        visible: body.hasResult && body.failureMessage === ""
        width: parent.width
        spacing: 8
    }
}
