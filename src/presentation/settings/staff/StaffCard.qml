import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// One staff member: avatar, name and roles, user name, phone, and the cashier id.
Rectangle {
    id: root
    // A row of the staff model.
    property var staff: ({})
    property bool isMobile: false
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool hovered: hover.hovered

    objectName: "staffCard_" + (staff.id !== undefined ? staff.id : "")
    radius: 12
    color: WidgetPalette.card(dark)
    border.width: hovered ? 1.5 : 1
    border.color: hovered ? WidgetPalette.withAlpha(Material.primary, 0.5)
                          : WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)
    layer.enabled: Effects.drawn
    layer.effect: ElevationShadow { elevation: root.hovered ? 6 : 1 }
    Behavior on border.width { NumberAnimation { duration: 200 } }
    Behavior on border.color { ColorAnimation { duration: 200 } }

    HoverHandler { id: hover }

    Column {
        x: 16
        y: root.isMobile ? 12 : 16
        width: parent.width - 32
        spacing: root.isMobile ? 6 : 10

        Row {
            width: parent.width
            spacing: 12
            CustomAvatarWidget {
                firstName: root.staff.firstName || ""
                lastName: root.staff.lastName || ""
                imageUrl: root.staff.avatarUrl || ""
                avatarRadius: 20
                cornerRadius: 12
                fontSize: 14
            }
            Column {
                width: parent.width - 52
                spacing: 4
                anchors.verticalCenter: parent.verticalCenter
                Label {
                    objectName: "staffName"
                    width: parent.width
                    text: root.staff.fullName || ""
                    elide: Text.ElideRight
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: WidgetPalette.onSurface(root.dark)
                }
                Flow {
                    width: parent.width
                    spacing: 4
                    RolePill {
                        objectName: "adminPill"
                        visible: root.staff.isAdmin === true
                        text: S.admin
                        icon: "shield"
                        tint: "#FFA000"
                    }
                    RolePill {
                        objectName: "cashierPill"
                        visible: root.staff.isCashier === true
                        text: S.cashier
                        icon: "point_of_sale"
                        tint: "#1E88E5"
                    }
                    RolePill {
                        objectName: "salesmanPill"
                        visible: root.staff.isSalesman === true
                        text: S.salesman
                        icon: "record_voice_over"
                        tint: "#5E35B1"
                    }
                }
            }
        }

        InfoLine {
            dark: root.dark
            icon: "account_circle"
            value: root.staff.username || ""
            missing: S.noUsername
        }
        InfoLine {
            dark: root.dark
            icon: "phone"
            value: root.staff.phone || ""
            missing: S.noPhone
        }
    }

    Item {
        x: 16
        width: parent.width - 32
        height: 24
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.isMobile ? 10 : 14
        Label {
            objectName: "staffCashierId"
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.isMobile && root.staff.cashierId !== undefined && root.staff.cashierId !== 0
            text: "ID: " + root.staff.cashierId
            font.pixelSize: 12
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        }
        Rectangle {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: activeRow.implicitWidth + 16
            implicitHeight: 22
            width: implicitWidth
            height: implicitHeight
            radius: 11
            color: WidgetPalette.withAlpha(WidgetPalette.green, 0.12)
            Row {
                id: activeRow
                anchors.centerIn: parent
                spacing: 6
                Rectangle {
                    width: 6
                    height: 6
                    radius: 3
                    color: WidgetPalette.green
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    text: S.active
                    color: WidgetPalette.readable(WidgetPalette.green, Material.theme === Material.Dark)
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
            }
        }
    }
}
