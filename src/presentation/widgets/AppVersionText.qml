import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// "Version: 1.4.2(37)", in the interface's language; the version is read once, after the first
// frame.
Label {
    id: root
    property bool compact: false
    property string version: ""
    property string buildNumber: ""

    text: S.appVersion(version, buildNumber)
    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
    font.bold: true
    font.pixelSize: compact ? 10 : 12
    font.letterSpacing: 0.5

    Component.onCompleted: Qt.callLater(function() {
        root.version = WidgetText.version
        root.buildNumber = WidgetText.buildNumber
    })
}
