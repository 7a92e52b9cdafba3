import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import "settings_sections.js" as Sections

// The staff group of the sidebar: collapsed whenever the sidebar is made.
Column {
    id: root
    property bool compact: false
    property int selectedIndex: -1
    property bool expanded: false
    signal sectionChanged(int index)
    readonly property bool dark: Material.theme === Material.Dark
    spacing: compact ? 4 : 6

    AbstractButton {
        id: header
        objectName: "staffGroupHeader"
        text: S.staff
        width: root.width
        implicitHeight: root.compact ? 40 : 46
        hoverEnabled: true
        onClicked: root.expanded = !root.expanded
        readonly property color tint: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.65)
        background: Rectangle {
            radius: 10
            color: header.hovered ? WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.05)
                                  : "transparent"
        }
        contentItem: Item {
            SettingsIcon {
                id: glyph
                x: root.compact ? 10 : 14
                anchors.verticalCenter: parent.verticalCenter
                width: root.compact ? 18 : 22
                height: width
                name: "people"
                color: WidgetPalette.readable(header.tint, Material.theme === Material.Dark)
            }
            Label {
                anchors.left: glyph.right
                anchors.leftMargin: root.compact ? 10 : 14
                anchors.right: arrow.left
                anchors.verticalCenter: parent.verticalCenter
                text: S.staff
                elide: Text.ElideRight
                font.pixelSize: root.compact ? 12 : 14
                color: WidgetPalette.readable(header.tint, Material.theme === Material.Dark)
            }
            SettingsIcon {
                id: arrow
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                name: "expand"
                color: WidgetPalette.readable(header.tint, Material.theme === Material.Dark)
                rotation: root.expanded ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: 300 } }
            }
        }
    }

    Item {
        id: holder
        width: root.width
        height: root.expanded ? subs.implicitHeight : 0
        clip: true
        opacity: root.expanded ? 1 : 0
        visible: height > 0
        Behavior on height { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        Behavior on opacity { NumberAnimation { duration: 300 } }
        Column {
            id: subs
            width: parent.width
            spacing: root.compact ? 4 : 6
            Repeater {
                model: Sections.staffEntries()
                delegate: SettingsSectionTile {
                    required property var modelData
                    width: subs.width
                    indent: root.compact ? 12 : 18
                    compact: root.compact
                    title: S[modelData.title]
                    iconName: modelData.icon
                    sectionIndex: modelData.index
                    selectedIndex: root.selectedIndex
                    onTapped: root.sectionChanged(modelData.index)
                }
            }
        }
    }
}
