import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets

// One cashier: avatar, name with its badges, and the user name.
AbstractButton {
    id: tile
    readonly property var palette_: app.theme.theme
    required property var modelData
    property bool selected: false
    signal tapped()
    onClicked: tile.tapped()
    objectName: "cashierTile_" + modelData.username
    // Two members may share a name: the username tells them apart.
    Accessible.name: (modelData.fullName.trim() !== ""
                      ? modelData.fullName.trim() + " (" + modelData.username + ")"
                      : modelData.username)
                     + (modelData.isAdmin ? ", " + S.admin : "")
    // The cashier whose PIN is asked for is heard as the selected one.
    Accessible.selectable: true
    Accessible.selected: selected
    height: 76
    hoverEnabled: true
    background: Rectangle {
        radius: 14
        color: tile.selected ? WidgetPalette.withAlpha(tile.Material.primary, 0.1)
                             : tile.hovered ? WidgetPalette.withAlpha(tile.palette_.card, 0.85)
                                            : tile.palette_.card
        border.width: tile.selected ? 1.5 : 1
        border.color: tile.selected ? tile.Material.primary
                                    : WidgetPalette.withAlpha(WidgetPalette.grey, 0.2)
        Behavior on color { ColorAnimation { duration: 200 } }
        Behavior on border.color { ColorAnimation { duration: 200 } }
    }
    contentItem: RowLayout {
        spacing: 14
        anchors.leftMargin: 14
        Item { Layout.preferredWidth: 2 }
        CashierAvatar {
            objectName: "avatar_" + tile.modelData.id
            SharedElement.tag: "avatar_" + tile.modelData.id
            cashier: tile.modelData
        }
        // A plain column centred by hand: a layout kept the height of a name wrapped while
        // the tile was still narrow, leaving a gap under it.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Column {
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                // The badges follow the name's longest line, not the width it may take: a name
                // on two lines leaves no gap before them. Placed by hand, they also follow the
                // text at once when the language changes.
                Item {
                    id: nameRow
                    objectName: "cashierNameRow"
                    readonly property real spacing: 6
                    readonly property real badgesWidth:
                        (adminBadge.visible ? adminBadge.width + spacing : 0)
                        + (verified.visible ? verified.width + spacing : 0)
                    readonly property real nameEnd: cashierName.text === "" ? 0
                        : Math.min(cashierName.contentWidth, cashierName.width) + spacing
                    width: parent.width
                    implicitHeight: Math.max(cashierName.implicitHeight,
                                             adminBadge.visible ? adminBadge.height : 0,
                                             verified.visible ? verified.height : 0)
                    Label {
                        id: cashierName
                        objectName: "cashierName"
                        text: tile.modelData.fullName
                        font.pixelSize: 16
                        font.bold: true
                        color: tile.selected ? WidgetPalette.accentText(tile.Material.theme === Material.Dark)
                                             : tile.palette_.onSurface
                        elide: Text.ElideRight
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, nameRow.width - nameRow.badgesWidth)
                        Behavior on color { ColorAnimation { duration: 200 } }
                    }
                    Rectangle {
                        id: adminBadge
                        objectName: "adminBadge"
                        visible: tile.modelData.isAdmin
                        x: nameRow.nameEnd
                        anchors.verticalCenter: parent.verticalCenter
                        width: badgeText.implicitWidth + 12
                        height: 20
                        radius: 6
                        color: WidgetPalette.withAlpha("#FB8C00", 0.16)
                        Label {
                            id: badgeText
                            anchors.centerIn: parent
                            text: S.admin.toUpperCase()
                            font.pixelSize: 10
                            font.bold: true
                            color: WidgetPalette.readable("#EF6C00", Material.theme === Material.Dark)
                        }
                    }
                    SvgGenImage {
                        id: verified
                        objectName: "verifiedAccount"
                        visible: tile.modelData.isTokenAccount
                        x: nameRow.nameEnd + (adminBadge.visible ? adminBadge.width + nameRow.spacing : 0)
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        path: "verified"
                        color: WidgetPalette.readable("#1E88E5", Material.theme === Material.Dark)
                    }
                }
                Label {
                    text: "@" + tile.modelData.username
                    font.pixelSize: 13
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                    elide: Text.ElideRight
                    width: parent.width
                }
            }
        }
        SvgGenImage {
            visible: tile.selected
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            path: "check_circle"
            color: WidgetPalette.accentText(tile.Material.theme === Material.Dark)
        }
        Item { Layout.preferredWidth: 6 }
    }
}
