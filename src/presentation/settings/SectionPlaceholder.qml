import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// Holds the place of a section whose screen is not there yet: its icon and title, faint.
Item {
    id: root
    property string title: ""
    property string icon: ""
    readonly property bool dark: Material.theme === Material.Dark
    objectName: "sectionPlaceholder"
    implicitHeight: 320

    Column {
        anchors.centerIn: parent
        spacing: 16
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 112
            height: 112
            radius: 56
            color: WidgetPalette.withAlpha(root.Material.primary, 0.08)
            SettingsIcon {
                anchors.centerIn: parent
                width: 56
                height: 56
                name: root.icon
                color: WidgetPalette.accentText(Material.theme === Material.Dark)
            }
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.title
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.45)
        }
    }
}
