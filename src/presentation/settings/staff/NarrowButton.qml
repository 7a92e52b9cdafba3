import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import ".."

// A button of the narrow header's row: an icon over a label that wraps.
CustomOutlinedButton {
    id: button
    property string iconName: ""
    property color tint: button.Material.primary
    Layout.fillWidth: true
    Layout.fillHeight: true
    Layout.preferredWidth: 1
    // The row shares its width out; the label wraps instead of asking for more, and the
    // row is as tall as its longest label needs.
    implicitWidth: 1
    implicitHeight: Math.max(60, narrowContent.implicitHeight + 12)
    foregroundColor: tint
    borderSideColor: WidgetPalette.withAlpha(tint, 0.6)
    borderSideWidth: 1
    Column {
        id: narrowContent
        spacing: 2
        width: button.width - 6
        SettingsIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 18
            height: 18
            name: button.iconName
            color: WidgetPalette.readable(button.tint, Material.theme === Material.Dark)
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: button.text
            color: WidgetPalette.readable(button.tint, Material.theme === Material.Dark)
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            lineHeight: 0.9
            font.pixelSize: 11
            font.weight: Font.Medium
        }
    }
}
