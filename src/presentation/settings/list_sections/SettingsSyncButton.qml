import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import ".."

// The settings' download button: outlined, with a sync icon that a small spinner replaces
// while the download runs. Disabled while busy or when `pressAction` is null.
CustomOutlinedButton {
    id: root
    property bool busy: false
    property string iconName: "sync"

    implicitWidth: row.implicitWidth + 32
    implicitHeight: 40
    foregroundColor: root.Material.primary
    borderSideColor: WidgetPalette.withAlpha(root.Material.primary, 0.6)
    borderSideWidth: 1

    Row {
        id: row
        spacing: 8
        Item {
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            SettingsIcon {
                anchors.fill: parent
                visible: !root.busy
                name: root.iconName
                color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
            }
            BusyIndicator {
                objectName: "syncSpinner"
                anchors.centerIn: parent
                visible: root.busy
                running: root.busy
                width: 22
                height: 22
                padding: 0
                Material.accent: root.Material.primary
            }
        }
        Label {
            text: root.text
            color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
            font.pixelSize: 14
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
