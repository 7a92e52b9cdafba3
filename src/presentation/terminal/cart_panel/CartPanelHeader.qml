import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages
import "qrc:/presentation/terminal"

// Where the terminal stands: the connection, organisation and terminal, the last
// synchronisation, the price type and the reload button.
Item {
    id: header
    required property var panel
    readonly property bool dark: Material.theme === Material.Dark
    readonly property string connection: panel.connectivityBloc ? panel.connectivityBloc.status
                                                                : "initial"
    readonly property bool online: connection === "online"
    readonly property bool syncing: panel.syncBloc ? panel.syncBloc.isSyncing : false
    // Before the first synchronisation there is no time to show: a dash says so, where an empty
    // value would leave the line looking unfinished.
    readonly property string lastUpdate: (panel.syncBloc && panel.syncBloc.formattedLastUpdateDate) || "\u2014"
    // The last pass failed: red until one succeeds, so that a notice missed is not the only sign.
    readonly property bool syncFailed: panel.syncBloc ? panel.syncBloc.stopAppUsage : false
    readonly property color stateColor: online && !syncFailed ? WidgetPalette.green : WidgetPalette.red

    function reload() {
        if (!online) {
            CustomNotification.showError(header, S.no_internet, CustomNotification.syncTopic)
            return
        }
        // Also while a pass runs: the cashier who pressed is told how it ended.
        panel.synchronise()
    }

    implicitHeight: 64 + 1

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        anchors.bottomMargin: 1
        spacing: 10

        SvgGenImage {
            objectName: "connectionIcon"
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26
            path: header.online ? "qrc:/presentation/terminal/cart_panel/icons/wifi.svg"
                                : "qrc:/presentation/core/icons/wifi_bad.svg"
            color: WidgetPalette.readable(header.stateColor, header.Material.theme === Material.Dark)
            property bool online: header.online
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "cartPanelTitle"
                Layout.fillWidth: true
                text: (header.panel.terminalBloc ? header.panel.terminalBloc.organizationName : "")
                      + " (" + (header.panel.terminalBloc ? header.panel.terminalBloc.terminalName : "") + ")"
                elide: Text.ElideRight
                font.pixelSize: 15
                font.bold: true
            }
            Label {
                objectName: "lastUpdated"
                Layout.fillWidth: true
                text: S.lastUpdated(header.lastUpdate)
                elide: Text.ElideRight
                font.pixelSize: 11
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
            }
        }
        Loader {
            objectName: "priceTypeSlot"
            active: header.panel.priceTypeSelector !== null
            sourceComponent: header.panel.priceTypeSelector
            Layout.alignment: Qt.AlignVCenter
        }
        ReloadButton {
            id: reloadButton
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            spinning: header.syncing
            buttonColor: header.stateColor
            tapAction: function() { header.reload() }
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: !header.online ? S.no_internet
                          : header.syncFailed ? panel.syncBloc.failureNotice
                          : S.lastUpdated(header.lastUpdate)
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.5)
    }
}
