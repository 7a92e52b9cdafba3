import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// A small grey line above a page's list, with Reload at its end.
Item {
    id: line
    property string text: ""
    property bool reloadable: true
    signal reloadPressed()

    implicitHeight: 36

    Label {
        anchors.left: parent.left
        anchors.right: reload.left
        anchors.verticalCenter: parent.verticalCenter
        text: line.text
        color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        font.pixelSize: 13
        elide: Text.ElideRight
    }
    Button {
        id: reload
        objectName: "reloadButton"
        visible: line.reloadable
        flat: true
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: S.reload
        font.pixelSize: 13
        font.capitalization: Font.MixedCase
        Material.foreground: WidgetPalette.accentText(app.theme.theme.dark)
        onClicked: line.reloadPressed()
    }
}
