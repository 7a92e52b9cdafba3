import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Clients
import Kelvu.Messages
import Kelvu.Widgets
import "qrc:/presentation/client"

// The customer section of the wide settings page: every customer with its balance, searched by
// name or phone, added, and pulled from the server. Compact below 600 wide.
Item {
    id: root
    objectName: "clientsSettingsWidget"
    readonly property bool compact: width < 600
    // Clear of the sidebar and the window's edges, as the other sections stand.
    readonly property real inset: compact ? 16 : 24
    readonly property bool dark: Material.theme === Material.Dark
    readonly property alias model: settingsModel

    ClientsSettingsModel {
        id: settingsModel
        onNotice: (kind, message) => CustomNotification.showError(root, message)
    }

    function openAddDialog() { ClientListDialogs.openAdd() }
    function clearSearch() {
        search.text = ""
        settingsModel.query = ""
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root.inset
        spacing: 16

        ClientsHeader {
            Layout.fillWidth: true
            compact: root.compact
            addAction: root.openAddDialog
            actionsShown: settingsModel.view !== "empty"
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
                objectName: "clientsSearch"
                anchors.fill: parent
                hintText: S.clients + "..."
                onChanged: (text) => settingsModel.query = text
                onClearRequested: root.clearSearch()
            }
        }

        RefusedClientsCard {
            Layout.fillWidth: true
            compact: root.compact
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "clientsLoading"
                anchors.centerIn: parent
                visible: settingsModel.view === "loading"
                running: visible
            }

            Flickable {
                objectName: "clientsEmpty"
                anchors.fill: parent
                visible: settingsModel.view === "empty"
                contentHeight: emptyColumn.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ColumnLayout {
                    id: emptyColumn
                    width: parent.width
                    spacing: 16

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: firstCard.implicitHeight + 48
                        radius: 12
                        color: WidgetPalette.card(root.dark)
                        border.width: 1
                        border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)
                        ColumnLayout {
                            id: firstCard
                            anchors.centerIn: parent
                            width: Math.min(parent.width - 48, 420)
                            spacing: 12
                            Rectangle {
                                Layout.alignment: Qt.AlignHCenter
                                width: 96
                                height: 96
                                radius: 48
                                color: WidgetPalette.withAlpha(root.Material.primary, 0.12)
                                ClientIcon {
                                    anchors.centerIn: parent
                                    width: 52
                                    height: 52
                                    name: "people"
                                    color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
                                }
                            }
                            Label {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: S.noClientsFound
                                font.pixelSize: 18
                                font.weight: Font.Bold
                                wrapMode: Text.Wrap
                            }
                            Label {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: S.createFirstClientTitle
                                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                                font.pixelSize: 14
                                wrapMode: Text.Wrap
                            }
                            CustomFilledButton {
                                objectName: "emptyAddButton"
                                Layout.fillWidth: true
                                Layout.topMargin: 4
                                Layout.preferredHeight: 44
                                pressAction: root.openAddDialog
                                ButtonContent { text: S.addClient; icon: "person_add" }
                            }
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: secondCard.implicitHeight + 40
                        radius: 12
                        color: WidgetPalette.card(root.dark)
                        border.width: 1
                        border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)
                        ColumnLayout {
                            id: secondCard
                            anchors.centerIn: parent
                            width: parent.width - 40
                            spacing: 12
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 12
                                ClientIcon {
                                    name: "sync"
                                    width: 28
                                    height: 28
                                    color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label {
                                        Layout.fillWidth: true
                                        text: S.syncFromPos
                                        font.pixelSize: 16
                                        font.weight: Font.DemiBold
                                        wrapMode: Text.Wrap
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: S.importExistingClientDataFromYourPosSystem
                                        color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                                        font.pixelSize: 13
                                        wrapMode: Text.Wrap
                                    }
                                }
                            }
                            SyncClientsListButton {
                                objectName: "emptySyncButton"
                                Layout.fillWidth: true
                                Layout.preferredHeight: 44
                            }
                        }
                    }
                }
            }

            NoSearchResultsWidget {
                objectName: "clientsNoResults"
                anchors.fill: parent
                visible: settingsModel.view === "noResults"
                query: settingsModel.query
                compact: root.compact
                clearAction: root.clearSearch
            }

            ClientsListCard {
                objectName: "clientsListCard"
                anchors.fill: parent
                visible: settingsModel.view === "list"
                model: settingsModel.clients
                bloc: settingsModel.bloc
                compact: root.compact
            }
        }
    }
}
