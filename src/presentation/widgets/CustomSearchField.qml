import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// A borderless search line. It never clears itself: the clear button asks the screen to.
TextField {
    id: control
    cursorDelegate: TextCaret {}
    property string hintText: ""
    readonly property bool dark: Material.theme === Material.Dark

    signal changed(string text)
    signal clearRequested()

    placeholderText: hintText
    Accessible.name: hintText
    placeholderTextColor: WidgetPalette.withAlpha(WidgetPalette.hint(), 0.7)
    font.pixelSize: 16
    leftPadding: 44
    rightPadding: clearButton.visible ? 44 : 12
    topPadding: 10
    bottomPadding: 10
    selectByMouse: true
    onTextEdited: changed(text)
    background: Item { implicitHeight: 44 }

    SvgGenImage {
        path: "search"
        color: WidgetPalette.accentText(control.Material.theme === Material.Dark)
        width: 24
        height: 24
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
    }

    ToolButton {
        id: clearButton
        objectName: "clearButton"
        visible: control.text.length > 0
        width: 40
        height: 40
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: S.clear
        onClicked: control.clearRequested()
        contentItem: SvgGenImage { path: "close"; color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark) }
        padding: 10
    }
}
