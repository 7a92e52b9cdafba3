import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Settings
import Kelvu.Widgets
import "../list_sections"
import ".."

// The organisation's staff stored on the terminal as cards, searched by name, user name or
// phone. Administrators also download the list again and export the PIN codes. Narrow form
// below 600 of its own width.
Item {
    id: root
    objectName: "staffSectionContent"
    property bool compact: false
    property bool isDesktop: false
    // What the PIN-list button runs; null disables it.
    property var onGenerateCashierList: function() { staffModel.generateCashierList() }
    readonly property bool isMobile: width < 600
    // The title and both actions on one line, while they fit there (the actions' words are
    // long in Russian and Uzbek); else the narrow header's row of equal buttons.
    readonly property bool wideHeader: !isMobile && (!isAdmin
        || wideTitle.implicitWidth + syncWide.implicitWidth + pinWide.implicitWidth + 24
           <= width - 2 * inset)
    readonly property real inset: compact || isMobile ? 16 : 24
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var watcher: app.terminalWatcherBloc
    readonly property bool isAdmin: watcher.hasStaff && watcher.staffIsAdmin
    readonly property alias model: staffModel

    StaffSectionModel {
        id: staffModel
        // A saved list names the folder it went to; a failure says why it is not there.
        onNotice: (kind, message) => kind === "success"
                  ? CustomNotification.showSuccess(root, message)
                  : CustomNotification.showError(root, message)
    }

    function clearSearch() {
        search.text = ""
        staffModel.query = ""
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root.inset
        spacing: 16

        // Wide header: the title, then the administrator's actions on the right.
        RowLayout {
            Layout.fillWidth: true
            visible: root.wideHeader
            spacing: 12
            SectionTitle {
                id: wideTitle
                Layout.fillWidth: true
                text: S.allStaff
            }
            SettingsSyncButton {
                id: syncWide
                objectName: "syncStaffButton"
                visible: root.isAdmin
                text: S.syncCashiersList
                busy: staffModel.isLoading
                pressAction: staffModel.isLoading ? null : function() { staffModel.syncRemote() }
            }
            CustomFilledButton {
                id: pinWide
                objectName: "generatePinListButton"
                visible: root.isAdmin
                implicitHeight: 40
                implicitWidth: pinRow.implicitWidth + 32
                pressAction: staffModel.isExporting ? null : root.onGenerateCashierList
                Row {
                    id: pinRow
                    spacing: 8
                    SettingsIcon {
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        name: "download"
                        color: "#FFFFFF"
                    }
                    Label {
                        text: S.generatePincodeListOfCashiers
                        color: "#FFFFFF"
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }

        // Narrow header: the title above a row of equal buttons.
        ColumnLayout {
            Layout.fillWidth: true
            visible: !root.wideHeader
            spacing: 12
            SectionTitle {
                Layout.fillWidth: true
                text: S.allStaff
                compact: root.isMobile
            }
            RowLayout {
                Layout.fillWidth: true
                // As tall as its tallest button, which all take.
                Layout.fillHeight: false
                spacing: 8
                NarrowButton {
                    objectName: "refreshStaffButton"
                    text: S.refresh
                    iconName: "refresh"
                    pressAction: function() { staffModel.refresh() }
                }
                NarrowButton {
                    objectName: "syncStaffButtonNarrow"
                    visible: root.isAdmin
                    text: S.syncCashiersList
                    iconName: "download"
                    // Two downloads would write the staff list at once.
                    pressAction: staffModel.isLoading ? null : function() { staffModel.syncRemote() }
                }
                NarrowButton {
                    objectName: "generatePinListButtonNarrow"
                    visible: root.isAdmin
                    text: S.generatePincodeListOfCashiers
                    iconName: "download"
                    pressAction: staffModel.isExporting ? null : root.onGenerateCashierList
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 48
            radius: 12
            color: WidgetPalette.card(root.dark)
            border.width: 1
            border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)
            CustomSearchField {
                id: search
                objectName: "staffSearch"
                anchors.fill: parent
                hintText: S.searchStaffMembers
                onChanged: (text) => staffModel.query = text
                onClearRequested: root.clearSearch()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "staffLoading"
                anchors.centerIn: parent
                visible: staffModel.view === "loading"
                running: visible
            }

            Column {
                objectName: "staffError"
                anchors.centerIn: parent
                width: parent.width - 32
                visible: staffModel.view === "error"
                spacing: 12
                SettingsIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 56
                    height: 56
                    name: "error"
                    color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: S.errorLoadingStaff
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: staffModel.errorMessage
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                    font.pixelSize: 14
                }
                CustomFilledButton {
                    objectName: "staffRetryButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    implicitHeight: 40
                    implicitWidth: retryLabel.implicitWidth + 40
                    pressAction: function() { staffModel.refresh() }
                    Label { id: retryLabel; text: S.retry; color: "#FFFFFF"; font.weight: Font.Medium }
                }
            }

            NoSearchResultsWidgetForStaffList {
                objectName: "staffNoResults"
                anchors.fill: parent
                visible: staffModel.view === "noResults"
                query: staffModel.query
                isMobile: root.isMobile
                onClear: root.clearSearch()
            }

            EmptyStateWidget {
                objectName: "staffEmpty"
                anchors.fill: parent
                visible: staffModel.view === "empty"
                icon: "qrc:/presentation/settings/icons/people.svg"
                title: S.noStaffMembers
                subtitle: S.noStaffMembersFoundInYourOrganization
            }

            StaffGridView {
                objectName: "staffGrid"
                anchors.fill: parent
                visible: staffModel.view === "list"
                staff: staffModel.staff
                countText: S.staffMemberCount(staffModel.count)
                isMobile: root.isMobile
            }
        }
    }
}
