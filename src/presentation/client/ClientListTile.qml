import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Clients
import Kelvu.Messages
import Kelvu.Widgets

// One customer in a customer list: who it is, its balance, whether it is active (a tap on the
// chip switches it) and its card codes; a tap elsewhere opens the customer's details.
Rectangle {
    id: root
    // The customer list holder the status chip reports to.
    property var bloc: null
    property string clientId: ""
    property string firstName: ""
    property string lastName: ""
    property string phoneNumber: ""
    property int gender: 0
    property int status: 1
    property string barcodeId: ""
    property string qrCodeId: ""
    property string avatar: ""
    property real balance: 0
    // The server refused it, or has not accepted it (failed it or never confirmed it): what
    // changed here is on this till only until it is sent again.
    property bool refused: false
    // Not refused: not accepted.
    property bool unconfirmed: false
    readonly property string refusalMark: unconfirmed ? S.notAcceptedByServer : S.refusedByServer

    readonly property string fullName: firstName + " " + lastName
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool compact: width < 560
    readonly property bool active: status === 1
    readonly property bool negative: !(balance >= 0)

    function open() { app.router.pushClientDetails(root.clientId) }

    objectName: "clientTile_" + clientId
    implicitHeight: layout.implicitHeight + 24 + (narrowRefusal.visible ? narrowRefusal.height + 8 : 0)
    radius: 12
    color: tap.containsMouse ? Qt.darker(WidgetPalette.card(dark), dark ? 0.9 : 1.03)
                             : WidgetPalette.card(dark)
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? Material.primary
                              : WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)

    // The details open from the keyboard and from a screen reader as they do on a tap.
    activeFocusOnTab: true
    Keys.onReturnPressed: open()
    Keys.onEnterPressed: open()
    Keys.onSpacePressed: open()
    Accessible.role: Accessible.Button
    Accessible.name: root.refused ? root.fullName + ", " + root.refusalMark : root.fullName
    Accessible.focusable: true
    Accessible.onPressAction: open()

    MouseArea {
        id: tap
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.open()
    }

    // One row on a wide list; on a phone the balance and the status go under the customer's
    // chips, so that a whole phone number (+998 and nine digits) is read beside the avatar.
    GridLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        columns: root.compact ? 3 : 4
        columnSpacing: root.compact ? 8 : 12
        rowSpacing: 8

        ClientAvatar {
            radius: 20
            client: ({ id: root.clientId, firstName: root.firstName, lastName: root.lastName,
                      avatar: root.avatar })
            Layout.row: 0
            Layout.column: 0
            Layout.alignment: root.compact ? Qt.AlignTop : Qt.AlignVCenter
        }

        ColumnLayout {
            Layout.row: 0
            Layout.column: 1
            Layout.fillWidth: true
            spacing: 6
            Label {
                objectName: "clientName"
                Layout.fillWidth: true
                text: root.fullName
                font.pixelSize: 15
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                maximumLineCount: 2
            }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                InfoChip {
                    objectName: "phoneChip"
                    icon: "phone"
                    text: root.phoneNumber !== "" ? root.phoneNumber : S.notSpecified
                }
                InfoChip {
                    objectName: "genderChip"
                    icon: root.gender === 1 ? "male" : root.gender === 2 ? "female" : "person_outline"
                    text: root.gender === 1 ? S.male : root.gender === 2 ? S.female : S.notSpecified
                }
                InfoChip {
                    objectName: "refusedChip"
                    visible: root.refused && !root.compact
                    icon: "warning"
                    text: root.refusalMark
                    tint: WidgetPalette.red
                }
            }
        }

        GridLayout {
            objectName: "balanceAndStatus"
            columns: 2
            rowSpacing: 6
            columnSpacing: 8
            Layout.row: root.compact ? 1 : 0
            Layout.column: root.compact ? 1 : 2
            Layout.alignment: root.compact ? Qt.AlignLeft | Qt.AlignVCenter : Qt.AlignVCenter

            Rectangle {
                objectName: "balanceBadge"
                Layout.alignment: Qt.AlignRight
                implicitWidth: balanceText.implicitWidth + 16
                implicitHeight: 26
                radius: 6
                color: WidgetPalette.withAlpha(root.negative ? WidgetPalette.red : WidgetPalette.green, 0.12)
                Label {
                    id: balanceText
                    objectName: "balanceText"
                    anchors.centerIn: parent
                    text: Format.money(root.balance)
                    color: WidgetPalette.readable(root.negative ? WidgetPalette.red : WidgetPalette.green, root.dark)
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }

            AbstractButton {
                id: statusChip
                objectName: "statusChip"
                Layout.alignment: Qt.AlignRight
                implicitWidth: statusRow.implicitWidth + 16
                implicitHeight: 26
                hoverEnabled: true
                Accessible.name: S.status + ": " + (root.active ? S.active : S.inactive)
                onClicked: if (root.bloc) root.bloc.toggleStatus(root.clientId, root.status)
                readonly property color tint: root.active ? (root.dark ? "#4CAF50" : WidgetPalette.green)
                                                          : WidgetPalette.grey
                background: Rectangle {
                    radius: 13
                    color: WidgetPalette.withAlpha(statusChip.tint, statusChip.hovered ? 0.22 : 0.12)
                    border.width: 1
                    border.color: WidgetPalette.withAlpha(statusChip.tint, 0.4)
                }
                contentItem: Item {
                    Row {
                        id: statusRow
                        anchors.centerIn: parent
                        spacing: 4
                        ClientIcon {
                            name: root.active ? "check_circle" : "cancel"
                            width: 14
                            height: 14
                            color: WidgetPalette.readable(statusChip.tint, Material.theme === Material.Dark)
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Label {
                            text: root.active ? S.active : S.inactive
                            color: WidgetPalette.readable(statusChip.tint, Material.theme === Material.Dark)
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }

        ToolButton {
            id: codeButton
            objectName: "codeButton"
            Layout.row: 0
            Layout.column: root.compact ? 2 : 3
            Layout.rowSpan: root.compact ? 2 : 1
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Layout.alignment: Qt.AlignVCenter
            // A customer made on this terminal has no bar code until the server gives it one.
            enabled: root.barcodeId !== ""
            padding: 8
            Accessible.name: S.qrCode
            contentItem: ClientIcon {
                name: "qr_code_scanner"
                color: codeButton.enabled ? WidgetPalette.accentText(codeButton.Material.theme === Material.Dark)
                                          : WidgetPalette.secondaryIcon(codeButton.Material.theme === Material.Dark)
                opacity: codeButton.enabled ? 1 : 0.5
            }
            onClicked: ClientListDialogs.openCard(root.fullName, root.barcodeId, root.qrCodeId)
        }
    }

    // Beside the balance on a phone the mark would be cut: it takes a line of its own under the
    // customer, as wide as the row.
    InfoChip {
        id: narrowRefusal
        objectName: "refusedChip"
        visible: root.refused && root.compact
        x: 12 + 40 + layout.columnSpacing
        y: layout.y + layout.height + 8
        icon: "warning"
        text: root.refusalMark
        tint: WidgetPalette.red
    }
}
