import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Settings
import Kelvu.Widgets
import "../list_sections"
import ".."

// The terminal's product catalogue, 50 rows a page, searched by name, bar code or description,
// and downloaded from the server again on request. Each placement reads afresh: first page,
// no search.
Item {
    id: root
    objectName: "productsSettingsSection"
    property bool compact: false
    property bool isDesktop: false
    readonly property bool narrow: width < 600
    readonly property real inset: compact || narrow ? 16 : 24
    readonly property bool dark: Material.theme === Material.Dark
    readonly property alias model: productsModel
    readonly property var watcher: app.terminalWatcherBloc

    // The search finds bar codes too: a code scanned anywhere in the section is its search text.
    ScanTarget.onScanned: function(code, text) {
        search.text = text
        productsModel.search(text)
    }

    ProductsSettingsModel {
        id: productsModel
        // Its notices tell how its download went: a newer one takes the older one's place, and
        // neither is taken for, nor replaced by, what a periodic synchronisation tells.
        onNotice: (kind, message) => kind === "success"
                  ? CustomNotification.showSuccess(root, message, "products")
                  : CustomNotification.showError(root, message, "products")
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root.inset
        spacing: 16

        GridLayout {
            Layout.fillWidth: true
            columns: root.narrow ? 1 : 2
            rowSpacing: 12
            columnSpacing: 12
            SectionTitle {
                Layout.fillWidth: true
                text: S.products
                compact: root.narrow
            }
            SettingsSyncButton {
                objectName: "syncProductsButton"
                Layout.fillWidth: root.narrow
                text: S.syncProducts
                busy: productsModel.isLoading || productsModel.isSyncing
                pressAction: productsModel.syncDisabled ? null : function() {
                    productsModel.fetchRemoteProducts(root.watcher)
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
                objectName: "productsSearch"
                anchors.fill: parent
                hintText: S.products + "..."
                onChanged: (text) => productsModel.search(text)
                onClearRequested: {
                    search.text = ""
                    productsModel.search("")
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "productsLoading"
                anchors.centerIn: parent
                visible: productsModel.view === "loading"
                running: visible
            }
            SettingsEmptyState {
                objectName: "productsEmpty"
                anchors.fill: parent
                visible: productsModel.view === "empty"
                icon: "inventory"
            }
            Column {
                objectName: "productsError"
                anchors.centerIn: parent
                width: parent.width - 32
                visible: productsModel.view === "error"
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
                    text: S.errorOccurred(productsModel.errorMessage)
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                    font.pixelSize: 15
                }
            }
            ColumnLayout {
                anchors.fill: parent
                visible: productsModel.view === "list"
                spacing: 0
                ProductsListTable {
                    objectName: "productsTable"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    products: productsModel.products
                }
                UniversalPagination {
                    objectName: "productsPagination"
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    source: productsModel.pagination
                    pageSize: productsModel.pageSize
                    itemsName: S.products
                    centered: true
                    backdrop: app.theme.theme.scaffoldBackground
                    onPageChanged: (page) => productsModel.changePage(page)
                }
            }
        }
    }
}
