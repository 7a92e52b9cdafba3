import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import "settings_sections.js" as Sections

// The wide layout's list of sections: header, entries, staff group and footer.
Rectangle {
    id: root
    objectName: "settingsSidebar"
    property bool compact: false
    property int selectedIndex: 0
    property bool isAdmin: false
    property bool hasClients: false
    signal sectionChanged(int index)

    readonly property bool dark: Material.theme === Material.Dark
    color: app.theme.theme.card
    layer.enabled: Effects.drawn
    layer.effect: ElevationShadow { elevation: 2 }

    SettingsSidebarHeader {
        id: header
        width: parent.width
        compact: root.compact
    }

    Flickable {
        id: list
        anchors.top: header.bottom
        anchors.bottom: footer.top
        width: parent.width
        clip: true
        contentHeight: entries.height + 16
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: entries
            x: root.compact ? 8 : 12
            y: 8
            width: root.width - 2 * x
            spacing: root.compact ? 4 : 6

            Repeater {
                model: Sections.sidebarEntries()
                delegate: SettingsSectionTile {
                    required property var modelData
                    width: entries.width
                    visible: Sections.listed(modelData, root.isAdmin, root.hasClients)
                    compact: root.compact
                    title: S[modelData.title]
                    iconName: modelData.icon
                    sectionIndex: modelData.index
                    selectedIndex: root.selectedIndex
                    onTapped: root.sectionChanged(modelData.index)
                }
            }
            ExpandableStaffSection {
                width: entries.width
                visible: root.isAdmin
                compact: root.compact
                selectedIndex: root.selectedIndex
                onSectionChanged: function(index) { root.sectionChanged(index) }
            }
        }
    }

    SettingsSidebarFooter {
        id: footer
        anchors.bottom: parent.bottom
        width: parent.width
        compact: root.compact
        isAdmin: root.isAdmin
    }
}
