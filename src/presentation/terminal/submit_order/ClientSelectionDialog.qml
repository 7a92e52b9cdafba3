import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages
import Kelvu.CartPanel
import "qrc:/presentation/terminal/cart_panel"
import "qrc:/presentation/settings/clients" as ClientsSettings

// The active customers with their balances, searchable by name or phone. Every opening starts
// with an empty search and a list holder of its own.
DialogFrame {
    id: dialog
    objectName: "clientSelectionDialog"
    readonly property var bloc: holder.bloc
    // What the list shows, counted on its model (a list view counts only once laid out).
    readonly property int shownCount: bloc ? bloc.clientsWithBalance.count : 0
    signal selected(string clientId)
    signal addRequested()

    title: S.clients
    preferredWidth: 600

    RegistryBloc {
        id: holder
        kind: "clients"
        onBlocChanged: if (bloc) { bloc.watchAllWithBalance(); bloc.watchActiveWithBalance() }
    }
    onOpened: search.forceActiveFocus()

    function clearSearch() {
        search.text = ""
        if (bloc) bloc.search("")
    }

    Item {
        width: parent.width
        height: Math.min(600, (dialog.parent ? dialog.parent.height : 700) - 60) - 44 - 12 - 32

        ColumnLayout {
            anchors.fill: parent
            spacing: 16

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 46
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.6)
                CustomSearchField {
                    id: search
                    objectName: "clientSearchField"
                    anchors.fill: parent
                    hintText: S.clients + "..."
                    onChanged: function(text) { if (dialog.bloc) dialog.bloc.search(text) }
                    onClearRequested: dialog.clearSearch()
                    Keys.onDownPressed: if (list.count > 0) { list.currentIndex = 0; list.forceActiveFocus() }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property bool loading: dialog.bloc ? dialog.bloc.isLoading : true
                // No customer known: no list yet, or an empty one, whatever the search.
                readonly property bool none: !dialog.bloc || dialog.bloc.receivedClientsCount === 0

                BusyIndicator {
                    anchors.centerIn: parent
                    visible: parent.none && parent.loading
                    running: visible
                }
                EmptyStateWidget {
                    objectName: "noClients"
                    anchors.fill: parent
                    visible: parent.none && !parent.loading
                    icon: "qrc:/presentation/client/icons/people.svg"
                    title: S.noClientsFound
                    subtitle: S.addClient
                    actionLabel: S.addClient
                    pressAction: function() { dialog.addRequested(); dialog.close() }
                }
                ClientsSettings.NoSearchResultsWidget {
                    objectName: "noClientResults"
                    anchors.fill: parent
                    visible: !parent.none && dialog.shownCount === 0
                    query: dialog.bloc ? dialog.bloc.searchQuery : ""
                    clearAction: function() { dialog.clearSearch() }
                }

                Rectangle {
                    anchors.fill: parent
                    visible: dialog.shownCount > 0
                    radius: 10
                    color: "transparent"
                    border.width: 1
                    border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: 1
                        spacing: 0
                        Label {
                            objectName: "clientCount"
                            Layout.margins: 12
                            text: S.clientCount(dialog.shownCount)
                            font.pixelSize: 15
                            font.bold: true
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
                        }
                        ListView {
                            id: list
                            objectName: "clientList"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            clip: true
                            keyNavigationEnabled: true
                            model: dialog.bloc ? dialog.bloc.clientsWithBalance : null
                            ScrollBar.vertical: ScrollBar {}
                            delegate: ClientSelectionListTile {
                                width: ListView.view.width
                                onChosen: dialog.selected(clientId)
                            }
                        }
                    }
                }
            }
        }
    }
}
