import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import "../list_sections"

// Every price type stored for the organisation with its status, and their download from the
// server. The application-wide price type holder does the work; this section only shows it.
Item {
    id: root
    objectName: "priceTypesSettingsWidget"
    property bool compact: false
    readonly property bool narrow: width < 600
    readonly property real inset: compact || narrow ? 16 : 24
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var priceTypes: app.priceTypeBloc

    // Notices follow changes of the outcome only: the holder announces every change of its
    // state, so the outcome seen last is kept, and one left from an earlier visit counts as
    // seen. They are about the price types' download alone (see the products section's).
    property string seenOutcome: ""
    Component.onCompleted: {
        seenOutcome = priceTypes.syncOutcome
        priceTypes.loadAll()
    }
    Connections {
        target: root.priceTypes
        function onSyncOutcomeChanged() {
            const outcome = root.priceTypes.syncOutcome
            if (outcome === root.seenOutcome) return
            root.seenOutcome = outcome
            if (outcome === "success") {
                CustomNotification.showSuccess(root, S.priceTypesSynced, "priceTypes")
                // Price types added or renamed on the server show at once.
                root.priceTypes.loadAll()
            } else if (outcome === "failure") {
                CustomNotification.showError(root, S.priceTypesNotSynced(root.priceTypes.syncFailureMessage),
                                              "priceTypes")
            }
        }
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
                text: S.priceTypes
                compact: root.narrow
            }
            SettingsSyncButton {
                objectName: "syncPriceTypesButton"
                Layout.fillWidth: root.narrow
                text: S.syncPriceTypes
                busy: root.priceTypes.isSyncing
                pressAction: root.priceTypes.isSyncing ? null : function() {
                    root.priceTypes.requestSync()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SettingsEmptyState {
                id: emptyState
                objectName: "priceTypesEmpty"
                anchors.fill: parent
                visible: root.priceTypes.allPriceTypes.length === 0 && !root.priceTypes.isSyncing
                icon: "sell"
            }

            SettingsTableCard {
                id: table
                objectName: "priceTypesTable"
                width: parent.width
                height: Math.min(parent.height, contentFitHeight)
                visible: !emptyState.visible
                readonly property real nameWidth: width - 2 * headerPadding - 40 - 100
                model: root.priceTypes.allPriceTypes

                HeaderCell { width: 40; text: "#" }
                HeaderCell { width: table.nameWidth; text: S.priceType }
                HeaderCell { width: 100; text: S.status; horizontalAlignment: Text.AlignHCenter }

                delegate: Rectangle {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "priceTypeRow_" + index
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
                            objectName: "priceTypeName"
                            width: table.nameWidth
                            anchors.verticalCenter: parent.verticalCenter
                            rightPadding: 8
                            text: row.modelData.name
                            elide: Text.ElideRight
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: WidgetPalette.onSurface(root.dark)
                        }
                        Item {
                            width: 100
                            height: parent.height
                            StatusPill {
                                objectName: "priceTypeStatus"
                                anchors.centerIn: parent
                                text: row.modelData.status ? S.active : S.inactive
                                tint: row.modelData.status ? WidgetPalette.green : WidgetPalette.grey
                            }
                        }
                    }
                }
            }
        }
    }
}
