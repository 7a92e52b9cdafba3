import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Orders
import Kelvu.Settings
import Kelvu.Widgets
import ".."

// The staff shifts section: twenty shifts to a page, searched by cashier name, each with an
// Orders button that opens the orders section on that shift's staff member.
Item {
    id: root
    objectName: "staffShiftsSection"
    property bool compact: false
    property bool isDesktop: false
    readonly property bool narrow: width < 600
    readonly property real inset: narrow ? 12 : 24
    readonly property bool dark: Material.theme === Material.Dark
    readonly property alias view: shiftsView

    StaffShiftsView {
        id: shiftsView
        Component.onCompleted: start()
    }

    function clearSearch() {
        search.text = ""
        shiftsView.search("")
    }
    function openOrdersOf(staffId, name) {
        shiftsView.handOverOrdersOf(staffId, name)
        const window = root.Window.window
        if ((window ? window.width : root.width) >= 800)
            SettingsSectionIndex.setSelectedSectionIndex(1)
        else
            SettingsActions.openSectionPage(1)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root.inset
        spacing: 16

        Label {
            Layout.fillWidth: true
            text: S.staffShifts
            font.pixelSize: root.narrow ? 18 : 22
            font.bold: true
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
                objectName: "shiftsSearch"
                anchors.fill: parent
                hintText: S.searchFor(S.cashierName)
                onChanged: (text) => shiftsView.search(text)
                onClearRequested: root.clearSearch()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                objectName: "shiftsFailed"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 420)
                spacing: 12
                visible: shiftsView.view === "failed"
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: S.errorOccurred(shiftsView.errorMessage)
                    color: root.Material.color(Material.Red)
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "shiftsRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    highlighted: true
                    text: S.retry
                    onClicked: shiftsView.refresh()
                }
            }
            BusyIndicator {
                objectName: "shiftsLoading"
                anchors.centerIn: parent
                visible: shiftsView.view === "loading"
                running: visible
            }
            Column {
                objectName: "shiftsNoResults"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 360)
                spacing: 10
                visible: shiftsView.view === "noResults"
                SvgGenImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: root.narrow ? 40 : 48
                    height: width
                    path: "search_off"
                    color: WidgetPalette.secondaryIcon(root.dark)
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: S.noShiftsFoundForSearchquery(shiftsView.searchQuery)
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: S.tryWithAnotherName
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "shiftsClearSearch"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: root.narrow ? parent.width : implicitWidth
                    flat: true
                    text: S.clear
                    onClicked: root.clearSearch()
                    background: Rectangle {
                        implicitHeight: 40
                        radius: 8
                        color: "transparent"
                        border.width: 1
                        border.color: root.Material.primary
                    }
                }
            }
            EmptyStateWidget {
                objectName: "shiftsEmpty"
                anchors.fill: parent
                visible: shiftsView.view === "empty"
                icon: "qrc:/presentation/settings/icons/clock.svg"
                title: S.noStaffShiftsFound
                subtitle: S.staffShiftsWillAppearHereWhenCashiersStartWorking
            }

            Rectangle {
                objectName: "shiftsListCard"
                anchors.fill: parent
                visible: shiftsView.view === "list"
                radius: 12
                color: WidgetPalette.card(root.dark)
                border.width: 1
                border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)
                clip: true

                Label {
                    id: countLine
                    objectName: "shiftsCount"
                    x: 16
                    y: 12
                    text: S.shiftCount(shiftsView.shiftCount)
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    id: countDivider
                    anchors.top: countLine.bottom
                    anchors.topMargin: 12
                    width: parent.width
                    height: 1
                    color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)
                }
                ListView {
                    id: list
                    objectName: "shiftsList"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: countDivider.bottom
                    anchors.bottom: pager.top
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: shiftsView.shifts
                    ScrollBar.vertical: ScrollBar {}
                    delegate: StaffShiftListTile {
                        width: list.width
                        narrow: root.narrow
                        staffStatus: shiftsView.staffStatus
                        onOrdersRequested: (staffId, name) => root.openOrdersOf(staffId, name)
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)
                        }
                    }
                }
                UniversalPagination {
                    id: pager
                    objectName: "shiftsPagination"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    totalCount: shiftsView.totalCount
                    currentPage: shiftsView.currentPage
                    isLoading: shiftsView.isLoading
                    pageSize: 20
                    // The word stands inside the sentence of the page line.
                    itemsName: S.sessions.toLowerCase()
                    centered: true
                    onPageChanged: (page) => shiftsView.goToPage(page)
                }
            }
        }
    }
}
