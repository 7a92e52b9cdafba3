import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// One entry of the sidebar; marked while its section is the selected one.
AbstractButton {
    id: root
    property bool compact: false
    property string title: ""
    property string iconName: ""
    property int sectionIndex: -1
    property int selectedIndex: -1
    // Sub-entries of a group sit further in.
    property real indent: 0
    signal tapped()

    readonly property bool selected: sectionIndex === selectedIndex
    readonly property bool dark: Material.theme === Material.Dark
    readonly property color tint: selected ? Material.primary
                                           : WidgetPalette.withAlpha(WidgetPalette.onSurface(dark), 0.65)
    objectName: "settingsTile_" + sectionIndex
    // Named for screen readers; the label below draws it. The section shown is heard as the
    // selected entry.
    text: title
    Accessible.selectable: true
    Accessible.selected: selected
    implicitHeight: compact ? 40 : 46
    hoverEnabled: true
    onClicked: tapped()

    background: Rectangle {
        radius: 10
        color: root.selected ? WidgetPalette.withAlpha(root.Material.primary, 0.1)
                             : root.hovered ? WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.05)
                                            : "transparent"
        border.width: root.selected ? 1 : 0
        border.color: WidgetPalette.withAlpha(root.Material.primary, 0.6)
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    contentItem: Item {
        SettingsIcon {
            id: glyph
            x: (root.compact ? 10 : 14) + root.indent
            anchors.verticalCenter: parent.verticalCenter
            width: root.compact ? 18 : 22
            height: width
            name: root.iconName
            color: WidgetPalette.readable(root.tint, Material.theme === Material.Dark)
        }
        Label {
            anchors.left: glyph.right
            anchors.leftMargin: root.compact ? 10 : 14
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            maximumLineCount: 2
            font.pixelSize: root.compact ? 12 : 14
            font.weight: root.selected ? Font.DemiBold : Font.Normal
            color: WidgetPalette.readable(root.tint, Material.theme === Material.Dark)
        }
    }
}
