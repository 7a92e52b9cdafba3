import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// Back, the avatar, the name with the phone as stored, and Delete Client.
RowLayout {
    id: header
    property var page
    property bool isDesktop: true
    readonly property var client: page.bloc.client
    readonly property bool dark: Material.theme === Material.Dark

    spacing: isDesktop ? 20 : 14

    ToolButton {
        objectName: "headerBack"
        Layout.preferredWidth: 44
        Layout.preferredHeight: 44
        padding: 10
        ToolTip.visible: hovered
        ToolTip.text: S.back
        Accessible.name: S.back
        hoverEnabled: true
        contentItem: ClientIcon { name: "arrow_back"; color: WidgetPalette.onSurface(header.dark) }
        onClicked: app.router.pop()
    }
    ClientAvatar {
        radius: 28
        client: header.client
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4
        Label {
            objectName: "headerName"
            Layout.fillWidth: true
            text: header.client.fullName || ""
            font.pixelSize: header.isDesktop ? 26 : 22
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        RowLayout {
            spacing: 6
            ClientIcon {
                name: "phone"
                width: 16
                height: 16
                color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
            }
            Label {
                objectName: "headerPhone"
                text: header.client.hasPhone ? header.client.phoneNumber : S.notSpecified
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                font.pixelSize: 14
            }
        }
    }
    CustomFilledButton {
        objectName: "deleteClientButton"
        Layout.preferredHeight: 44
        Layout.preferredWidth: implicitContentWidth + 32
        backgroundColor: WidgetPalette.redFill
        pressAction: header.page.bloc.isDeleting ? null : header.page.confirmDelete
        Row {
            spacing: 8
            Item {
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                ClientIcon {
                    anchors.fill: parent
                    visible: !header.page.bloc.isDeleting
                    name: "delete"
                    color: "#FFFFFF"
                }
                BusyIndicator {
                    objectName: "deleteSpinner"
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    padding: 0
                    visible: header.page.bloc.isDeleting
                    running: visible
                    Material.accent: "#FFFFFF"
                }
            }
            Label {
                text: S.deleteClient
                color: "#FFFFFF"
                font.pixelSize: 14
                font.weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
