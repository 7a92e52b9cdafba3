import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.Settings
import ".."
import "../settings_sections.js" as Sections

// The narrow settings menu: each entry opens its section as a page of its own.
Page {
    id: page
    property var route
    // Shown inside the settings page rather than as a route of its own.
    property bool embedded: false
    objectName: "settingsMobilePage"

    readonly property bool dark: Material.theme === Material.Dark
    readonly property var watcher: app.terminalWatcherBloc
    readonly property bool isAdmin: watcher.hasStaff && watcher.staffIsAdmin
    readonly property bool hasClients: watcher.hasClients
    property bool staffExpanded: false
    // One second before the menu was made, so that a first tap is taken.
    property double lastNavigation: Date.now() - 1000

    function openSection(index) {
        const now = Date.now()
        if (Math.floor(now - lastNavigation) <= 1000) return
        lastNavigation = now
        SettingsSectionIndex.setSelectedSectionIndex(index)
        SettingsActions.openSectionPage(index)
    }

    background: Rectangle { color: app.theme.theme.scaffoldBackground }

    Component.onCompleted: if (!embedded) SettingsActions.initialize(app.settingsPageBloc)

    header: ToolBar {
        Material.background: app.theme.theme.card
        Material.foreground: WidgetPalette.onSurface(page.dark)
        Material.elevation: 1
        height: 56
        ToolButton {
            objectName: "settingsMenuBack"
            text: S.back
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            onClicked: app.router.pop()
            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 24
                SettingsIcon {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    name: "back"
                    color: WidgetPalette.onSurface(page.dark)
                }
            }
        }
        Label {
            anchors.centerIn: parent
            text: S.settings
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: menu.height + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: menu
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            Repeater {
                model: Sections.narrowEntries()
                delegate: MenuTile {
                    required property var modelData
                    objectName: "menuTile_" + modelData.index
                    width: menu.width
                    visible: Sections.listed(modelData, page.isAdmin, page.hasClients)
                    title: S[modelData.title]
                    iconName: modelData.icon
                    onClicked: page.openSection(modelData.index)
                }
            }

            Column {
                width: menu.width
                spacing: 8
                MenuTile {
                    objectName: "menuStaffHeader"
                    width: menu.width
                    title: S.staff
                    iconName: "people"
                    arrowRotation: page.staffExpanded ? 90 : 0
                    onClicked: page.staffExpanded = !page.staffExpanded
                }
                Item {
                    width: menu.width
                    height: page.staffExpanded && page.isAdmin ? subs.implicitHeight : 0
                    opacity: page.staffExpanded ? 1 : 0
                    visible: height > 0
                    clip: true
                    Behavior on height { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
                    Behavior on opacity { NumberAnimation { duration: 300 } }
                    Column {
                        id: subs
                        x: 20
                        width: parent.width - 20
                        spacing: 8
                        Repeater {
                            // Administrators only: the group's entries are never built for others.
                            model: page.isAdmin ? Sections.staffEntries() : []
                            delegate: MenuTile {
                                required property var modelData
                                objectName: "menuTile_" + modelData.index
                                width: subs.width
                                small: true
                                title: S[modelData.title]
                                iconName: modelData.index === 5 ? "person" : modelData.icon
                                onClicked: page.openSection(modelData.index)
                            }
                        }
                    }
                }
            }

            MenuTile {
                objectName: "menuEndSession"
                width: menu.width
                title: S.endThisSession
                iconName: "logout"
                foreground: WidgetPalette.readable(WidgetPalette.red, page.dark)
                iconColor: WidgetPalette.readable(WidgetPalette.red, page.dark)
                fill: WidgetPalette.withAlpha(WidgetPalette.red, 0.08)
                outline: WidgetPalette.withAlpha(WidgetPalette.red, 0.35)
                showArrow: false
                onClicked: endSession.open()
            }
            MenuTile {
                objectName: "menuLogoutOrganization"
                visible: page.isAdmin && Sections.logoutOrganizationPage !== ""
                width: menu.width
                title: S.logOut
                iconName: "exit"
                foreground: "#FFFFFF"
                iconColor: "#FFFFFF"
                iconOnOwnFill: true
                fill: "#C62828"
                outline: "#8E0000"
                showArrow: false
                onClicked: logoutOrganization.open()
            }
            AppVersionText {
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 8
            }
        }
    }

    SettingsEndSessionDialog { id: endSession }
    LogoutOrganizationDialog { id: logoutOrganization }
}
