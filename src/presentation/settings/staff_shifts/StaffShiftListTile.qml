import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// One shift: its cashier, order count and sum, the Orders button, its status, and when it ran.
Item {
    id: tile
    required property string id
    required property var staffId
    required property string name
    required property int orderCount
    required property double total
    required property var start
    required property var end
    required property bool active
    required property bool synced
    required property var durationSeconds
    required property bool unknownCashier
    readonly property string shownName: unknownCashier ? S.unknown : name
    property bool narrow: false
    property string staffStatus: "ready"
    readonly property bool dark: Material.theme === Material.Dark
    readonly property color statusColor: active ? "#10B981" : synced ? "#3B82F6" : "#F59E0B"
    signal ordersRequested(var staffId, string name)

    objectName: "shift_" + id
    implicitHeight: column.implicitHeight + (narrow ? 20 : 28)

    ColumnLayout {
        id: column
        x: tile.narrow ? 12 : 16
        y: tile.narrow ? 10 : 14
        width: tile.width - 2 * x
        spacing: 10

        Flow {
            Layout.fillWidth: true
            spacing: 12
            RowLayout {
                width: tile.narrow ? column.width : Math.min(implicitWidth, Math.max(180, column.width - stats.implicitWidth - 12))
                spacing: 10
                CustomAvatarWidget {
                    firstName: tile.shownName
                    lastName: ""
                    avatarRadius: 14
                    cornerRadius: 6
                    fontSize: 10
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        objectName: "shiftCashier"
                        Layout.fillWidth: true
                        text: tile.shownName
                        elide: Text.ElideRight
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        font.pixelSize: tile.narrow ? 14 : 15
                        font.weight: Font.DemiBold
                    }
                    Label {
                        text: S.cashier
                        font.pixelSize: 11
                        color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                    }
                }
            }
            Row {
                id: stats
                spacing: 8
                ShiftStat {
                    narrow: tile.narrow
                    dark: tile.dark
                    anchors.verticalCenter: parent.verticalCenter
                    objectName: "shiftOrderCount"
                    iconName: "history"
                    value: String(tile.orderCount)
                    label: S.orders
                    tint: tile.Material.primary
                }
                ShiftStat {
                    narrow: tile.narrow
                    dark: tile.dark
                    anchors.verticalCenter: parent.verticalCenter
                    objectName: "shiftSum"
                    iconName: "wallet"
                    value: Format.number(tile.total)
                    label: S.uzs
                    tint: "#10B981"
                }
                AbstractButton {
                    id: ordersButton
                    objectName: "shiftOrdersButton"
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: tile.staffStatus === "ready"
                    implicitWidth: chip.implicitWidth + 16
                    implicitHeight: 28
                    hoverEnabled: true
                    Accessible.name: S.orders
                    onClicked: tile.ordersRequested(tile.staffId, tile.name)
                    background: Rectangle {
                        radius: 8
                        readonly property color base: tile.staffStatus === "failed" ? WidgetPalette.red : "#3B82F6"
                        color: WidgetPalette.withAlpha(base, ordersButton.hovered ? 0.22 : 0.12)
                        border.width: 1
                        border.color: WidgetPalette.withAlpha(base, 0.4)
                    }
                    contentItem: Row {
                        id: chip
                        spacing: 4
                        x: 8
                        BusyIndicator {
                            visible: tile.staffStatus === "loading"
                            running: visible
                            width: 16
                            height: 16
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        SettingsIcon {
                            visible: tile.staffStatus !== "loading"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14
                            height: 14
                            name: tile.staffStatus === "failed" ? "" : "history"
                            color: WidgetPalette.readable("#3B82F6", Material.theme === Material.Dark)
                        }
                        Label {
                            visible: tile.staffStatus !== "loading"
                            anchors.verticalCenter: parent.verticalCenter
                            text: tile.staffStatus === "failed" ? S.error : S.orders
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: WidgetPalette.readable(tile.staffStatus === "failed" ? WidgetPalette.red : "#3B82F6", tile.dark)
                        }
                    }
                }
                Rectangle {
                    objectName: "shiftStatus"
                    anchors.verticalCenter: parent.verticalCenter
                    radius: 8
                    implicitWidth: badge.implicitWidth + 14
                    implicitHeight: 24
                    color: WidgetPalette.withAlpha(tile.statusColor, 0.12)
                    border.width: 1
                    border.color: WidgetPalette.withAlpha(tile.statusColor, 0.35)
                    Row {
                        id: badge
                        anchors.centerIn: parent
                        spacing: 4
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: tile.statusColor
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: tile.active ? S.active : tile.synced ? S.synced : S.pending
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: WidgetPalette.readable(tile.statusColor, Material.theme === Material.Dark)
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            SettingsIcon {
                width: 14
                height: 14
                name: "clock"
                color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
            }
            Label {
                objectName: "shiftTime"
                Layout.fillWidth: !activeMark.visible
                elide: Text.ElideRight
                font.pixelSize: 12
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                // Written as every list of shifts writes it.
                text: Format.shiftTimes(tile.start, tile.end)
            }
            // An open shift has no end yet: it is marked active, in the screen's language.
            Label {
                id: activeMark
                objectName: "shiftActiveMark"
                visible: tile.active && !!tile.start
                Layout.fillWidth: true
                elide: Text.ElideRight
                font.pixelSize: 12
                color: WidgetPalette.readable("#10B981", tile.dark)
                text: "\u2013 " + S.active
            }
            Rectangle {
                objectName: "shiftDuration"
                radius: 6
                implicitWidth: durationLabel.implicitWidth + 12
                implicitHeight: 22
                color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.15)
                Label {
                    id: durationLabel
                    anchors.centerIn: parent
                    text: Format.shortDuration(tile.durationSeconds)
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
            }
        }
    }
}
