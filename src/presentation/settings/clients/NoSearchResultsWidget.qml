import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import "qrc:/presentation/client"

// Nobody matches the search: the query in quotation marks and a way to clear it.
Item {
    id: root
    property string query: ""
    property var clearAction: null
    property bool compact: false
    readonly property bool dark: Material.theme === Material.Dark

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(root.width - 32, 360)
        spacing: 12
        ClientIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "search_off"
            width: root.compact ? 48 : 64
            height: width
            color: WidgetPalette.secondaryIcon(root.dark)
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: S.noClientsFound
            font.pixelSize: root.compact ? 16 : 18
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "searchedQuery"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "\"" + root.query + "\""
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
            font.pixelSize: 14
            wrapMode: Text.WrapAnywhere
        }
        CustomOutlinedButton {
            objectName: "clearSearchButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: root.compact
            Layout.preferredWidth: root.compact ? -1 : implicitContentWidth + 40
            Layout.preferredHeight: 40
            borderSideColor: root.Material.primary
            borderSideWidth: 1
            pressAction: root.clearAction
            ButtonContent { text: S.clear; icon: "cancel"; color: WidgetPalette.accentText(root.dark) }
        }
    }
}
