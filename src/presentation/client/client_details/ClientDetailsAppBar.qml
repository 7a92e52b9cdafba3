import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// The bar of the details page's loading, not-found and mobile views: the back arrow, a
// title and the actions given.
ToolBar {
    id: bar
    property string title: ""
    default property alias actions: actionRow.data
    readonly property var palette_: app.theme.theme

    Material.background: palette_.surface
    Material.foreground: palette_.onSurface
    Material.elevation: 2
    implicitHeight: 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 8
        spacing: 4
        ToolButton {
            objectName: "appBarBack"
            Accessible.name: S.back
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            padding: 12
            contentItem: ClientIcon { name: "arrow_back"; color: bar.palette_.onSurface }
            onClicked: app.router.pop()
        }
        Label {
            objectName: "appBarTitle"
            Layout.fillWidth: true
            text: bar.title
            font.pixelSize: 20
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Row {
            id: actionRow
            spacing: 4
        }
    }
}
