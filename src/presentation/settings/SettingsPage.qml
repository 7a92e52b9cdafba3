import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.Settings
import "mobile"
import "qrc:/presentation/client"

// The settings over the sales screen: below 800 pixels of width the narrow menu, else a sidebar
// (compact below 1200) beside the selected section.
Page {
    id: page
    property var route
    objectName: "page_SettingsRoute"

    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool narrow: width < 800
    readonly property bool compact: width < 1200
    readonly property var watcher: app.terminalWatcherBloc
    readonly property bool isAdmin: watcher.hasStaff && watcher.staffIsAdmin
    readonly property bool hasClients: watcher.hasClients

    // The section chosen here or elsewhere. A held index this staff member may not open (an
    // administrator's choice left from an earlier session), or one without a section, shows an
    // empty area with no entry marked until a section is picked.
    property int selectedIndex: SettingsSectionIndex.selectedSectionIndex

    function changeSection(index) {
        page.selectedIndex = index
        SettingsSectionIndex.setSelectedSectionIndex(index)
    }

    background: Rectangle { color: app.theme.theme.scaffoldBackground }

    Component.onCompleted: SettingsActions.initialize(app.settingsPageBloc)
    Component.onDestruction: app.terminalWatcherBloc.timerStopped()

    Connections {
        target: SettingsSectionIndex
        function onSelectedSectionIndexChanged(index) { page.selectedIndex = index }
    }

    SettingsNotices { context: page }
    // The customer section's dialogs stay open while its layout is remade across 800 wide.
    ClientListDialogHost {}

    Loader {
        anchors.fill: parent
        active: page.narrow
        sourceComponent: SettingsMobilePage { embedded: true }
    }

    Item {
        anchors.fill: parent
        visible: !page.narrow

        SectionContent {
            objectName: "wideSection"
            anchors.left: sidebar.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            index: page.narrow ? -1 : page.selectedIndex
            compact: page.compact
            isAdmin: page.isAdmin
        }

        SettingsSidebar {
            id: sidebar
            width: page.compact ? 200 : 250
            height: parent.height
            compact: page.compact
            selectedIndex: page.selectedIndex
            isAdmin: page.isAdmin
            hasClients: page.hasClients
            onSectionChanged: function(index) { page.changeSection(index) }
        }
    }
}
