import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// "Version: 1.4.2(37)", in the interface's language. The version is known when the program is
// built, so the line is whole from the first frame.
Label {
    id: root
    property bool compact: false
    property string version: WidgetText.version
    property string buildNumber: WidgetText.buildNumber

    text: S.appVersion(version, buildNumber)
    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
    font.bold: true
    font.pixelSize: compact ? 10 : 12
    font.letterSpacing: 0.5
}
