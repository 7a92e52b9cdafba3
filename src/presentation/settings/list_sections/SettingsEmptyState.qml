import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// An empty settings list: a large faint icon above "Nothing found here".
Item {
    id: root
    property string icon: "inventory"
    property string text: S.nothingFoundHere
    readonly property bool dark: Material.theme === Material.Dark

    Column {
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 16
        SettingsIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            name: root.icon
            color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.2)
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.text
            font.pixelSize: 16
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        }
    }
}
