import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages
import "qrc:/presentation/client"

// The cart's customer: name, balance and picture.
Rectangle {
    id: card
    objectName: "clientInfoDisplay"
    property var cartBloc: app.cartWatcherBloc
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool present: cartBloc && cartBloc.clientId !== ""

    implicitHeight: present ? Math.max(76, details.implicitHeight + 24) : 10
    radius: 10
    color: "transparent"
    border.width: present ? 1 : 0
    border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.6)

    RowLayout {
        visible: card.present
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 12
        spacing: 12
        GridLayout {
            id: details
            Layout.fillWidth: true
            columns: 2
            rowSpacing: 6
            columnSpacing: 12
            // The captions and the balance keep their width; a long name gives way.
            Label {
                Layout.minimumWidth: implicitWidth
                text: S.fullName
                font.pixelSize: 12
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
            }
            Label {
                objectName: "clientFullName"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: card.cartBloc ? card.cartBloc.clientName : ""
                font.pixelSize: 14
                font.bold: true
                // A long name takes a second line; the card grows to hold it.
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Label {
                Layout.minimumWidth: implicitWidth
                text: S.balance
                font.pixelSize: 12
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
            }
            Row {
                Layout.alignment: Qt.AlignRight
                Layout.minimumWidth: implicitWidth
                spacing: 6
                SvgGenImage {
                    width: 16
                    height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    path: "qrc:/presentation/client/icons/wallet.svg"
                    color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                }
                Label {
                    objectName: "clientBalance"
                    text: Format.money(card.cartBloc ? card.cartBloc.clientBalance : 0)
                    font.pixelSize: 14
                    font.bold: true
                    color: card.cartBloc && card.cartBloc.clientBalance < 0 ? WidgetPalette.red
                                                                             : WidgetPalette.onSurface(card.dark)
                }
            }
        }
        ClientAvatar {
            objectName: "clientInfoAvatar"
            radius: 24
            client: card.cartBloc ? card.cartBloc.client : ({})
        }
    }
}
