import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Clients
import Kelvu.Messages
import Kelvu.Widgets
import "qrc:/presentation/client"

// The customer section of the narrow settings: always compact, without a title or a pull from
// the server; as tall as the window less 100.
Item {
    id: root
    objectName: "clientsSettingsMobileWidget"
    readonly property bool dark: Material.theme === Material.Dark
    readonly property alias model: settingsModel

    implicitHeight: Window.window ? Window.window.height - 100 : 600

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
        anchors.margins: 12
        spacing: 12

        CustomFilledButton {
            objectName: "mobileAddButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            elevation: 2
            pressAction: root.openAddDialog
            ButtonContent { text: S.addClient; icon: "person_add" }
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
            compact: true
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
            EmptyStateWidget {
                objectName: "clientsEmpty"
                anchors.fill: parent
                visible: settingsModel.view === "empty"
                icon: "qrc:/presentation/client/icons/people.svg"
                title: S.noClientsFound
                // The Add Client button above is the way on; a second one here would repeat it.
                subtitle: S.createFirstClientTitle
            }
            NoSearchResultsWidget {
                objectName: "clientsNoResults"
                anchors.fill: parent
                visible: settingsModel.view === "noResults"
                query: settingsModel.query
                compact: true
                clearAction: root.clearSearch
            }
            ClientsListCard {
                objectName: "clientsListCard"
                anchors.fill: parent
                visible: settingsModel.view === "list"
                model: settingsModel.clients
                bloc: settingsModel.bloc
                compact: true
            }
        }
    }
}
