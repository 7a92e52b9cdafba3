import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Settings
import Kelvu.Widgets
import "../list_sections"
import ".."

// The organisation's money accounts stored on the terminal, and their download from the
// server. For administrators only: the settings page builds it for them alone.
Item {
    id: root
    objectName: "accountsSettingsWidget"
    property bool compact: false
    readonly property bool narrow: width < 600
    readonly property real inset: compact || narrow ? 16 : 24
    readonly property bool dark: Material.theme === Material.Dark
    readonly property alias model: accountsModel

    AccountsSettingsModel {
        id: accountsModel
        // Its notices tell how its download went (see the products section's).
        onNotice: (kind, message) => kind === "success"
                  ? CustomNotification.showSuccess(root, message, "accounts")
                  : CustomNotification.showError(root, message, "accounts")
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
                text: S.accounts
                compact: root.narrow
            }
            SettingsSyncButton {
                objectName: "syncAccountsButton"
                Layout.fillWidth: root.narrow
                text: S.syncAccounts
                busy: accountsModel.isSyncing
                pressAction: accountsModel.isSyncing ? null : function() {
                    accountsModel.sync(app.terminalWatcherBloc)
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "accountsLoading"
                anchors.centerIn: parent
                visible: accountsModel.view === "loading"
                running: visible
            }
            Label {
                objectName: "accountsError"
                anchors.centerIn: parent
                width: parent.width - 32
                visible: accountsModel.view === "error"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: S.errorOccurred(accountsModel.readError)
                color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
                font.pixelSize: 15
            }
            SettingsEmptyState {
                objectName: "accountsEmpty"
                anchors.fill: parent
                visible: accountsModel.view === "empty"
                icon: "wallet"
            }

            SettingsTableCard {
                id: table
                objectName: "accountsTable"
                width: parent.width
                height: Math.min(parent.height, contentFitHeight)
                visible: accountsModel.view === "list"
                readonly property real share: (width - 2 * headerPadding - 40) / 7
                model: accountsModel.accounts

                HeaderCell { width: 40; text: "#" }
                HeaderCell { width: 3 * table.share; text: S.accountTitleColumn }
                HeaderCell { width: 2 * table.share; text: S.accountTypeColumn }
                HeaderCell { width: 2 * table.share; text: "ID" }

                delegate: Rectangle {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "accountRow_" + index
                    width: ListView.view.width
                    height: 52
                    color: index % 2 === 1
                           ? WidgetPalette.withAlpha(root.Material.primary, root.dark ? 0.06 : 0.03)
                           : "transparent"
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.3)
                    }
                    Row {
                        x: table.headerPadding - 1
                        height: parent.height
                        Label {
                            width: 40
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.index + 1
                            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                            font.pixelSize: 14
                        }
                        Label {
                            objectName: "accountName"
                            width: 3 * table.share
                            anchors.verticalCenter: parent.verticalCenter
                            rightPadding: 8
                            text: row.modelData.name
                            elide: Text.ElideRight
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: WidgetPalette.onSurface(root.dark)
                        }
                        Label {
                            objectName: "accountType"
                            width: 2 * table.share
                            anchors.verticalCenter: parent.verticalCenter
                            rightPadding: 8
                            text: row.modelData.type
                            elide: Text.ElideRight
                            font.pixelSize: 14
                            color: WidgetPalette.onSurface(root.dark)
                        }
                        Label {
                            objectName: "accountId"
                            width: 2 * table.share
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.id
                            elide: Text.ElideRight
                            font.family: "monospace"
                            font.pixelSize: 13
                            color: WidgetPalette.onSurface(root.dark)
                        }
                    }
                }
            }
        }
    }
}
