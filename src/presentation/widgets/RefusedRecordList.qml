import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// A list of records the server refused under a heading that says what that means; hidden
// while there is none. A few rows show at once, the others scroll.
ColumnLayout {
    id: root
    property string heading: ""
    property color headingColor: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
    property alias model: list.model
    property alias delegate: list.delegate
    // How many rows show before the list scrolls; a half row more says that it does.
    property real rowsShown: 3.5
    readonly property alias count: list.count

    visible: list.count > 0
    spacing: 4

    Label {
        Layout.fillWidth: true
        visible: root.heading !== ""
        text: root.heading
        color: root.headingColor
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
    ListView {
        id: list
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(contentHeight, root.rowsShown * 64)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
    }
}
