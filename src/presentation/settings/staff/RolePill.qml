import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import ".."

// A role of the staff member: an icon and a word on a pill of the role's colour.
Rectangle {
    id: pill
    property string text: ""
    property string icon: ""
    property color tint: "#1E88E5"
    width: pillRow.implicitWidth + 12
    height: 20
    radius: 10
    color: WidgetPalette.withAlpha(tint, 0.14)
    Row {
        id: pillRow
        anchors.centerIn: parent
        spacing: 3
        SettingsIcon {
            width: 12
            height: 12
            anchors.verticalCenter: parent.verticalCenter
            name: pill.icon
            color: WidgetPalette.readable(pill.tint, Material.theme === Material.Dark)
        }
        Label {
            text: pill.text
            color: WidgetPalette.readable(pill.tint, Material.theme === Material.Dark)
            font.pixelSize: 11
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
