import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// A staff search without matches: what was searched, and a way back to the whole list.
Item {
    id: root
    property string query: ""
    property bool isMobile: false
    readonly property bool dark: Material.theme === Material.Dark
    signal clear()

    Column {
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 12
        SettingsIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.isMobile ? 48 : 64
            height: width
            name: "search_off"
            color: WidgetPalette.secondaryIcon(root.dark)
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: S.noStaffMembersFound
            font.pixelSize: root.isMobile ? 16 : 18
            font.weight: Font.DemiBold
        }
        Label {
            objectName: "staffNoResultsQuery"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideMiddle
            text: "\"" + root.query + "\""
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
            font.pixelSize: 14
        }
        Button {
            objectName: "staffClearSearch"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            text: S.clear
            icon.source: "qrc:/presentation/settings/icons/close.svg"
            icon.width: 16
            icon.height: 16
            onClicked: root.clear()
        }
    }
}
