import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages
import Kelvu.CartPanel

// The card of the selected cart's salesman: full name and user name, the avatar at the right.
Rectangle {
    id: card
    objectName: "salesmanInfo"
    property var cartBloc: app.cartWatcherBloc
    readonly property bool shown: cartBloc !== null && cartBloc.salesmanId >= 0
    readonly property bool dark: Material.theme === Material.Dark

    implicitHeight: shown ? Math.max(72, details.implicitHeight + 20) : 0
    radius: 10
    color: WidgetPalette.withAlpha(card.Material.primary, 0.08)
    border.color: WidgetPalette.withAlpha(card.Material.primary, 0.3)
    border.width: 1
    visible: shown

    RowLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 12
        GridLayout {
            id: details
            Layout.fillWidth: true
            columns: 2
            rowSpacing: 4
            columnSpacing: 8
            Label {
                text: S.fullName
                font.pixelSize: 12
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
            }
            Label {
                objectName: "salesmanFullName"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: card.cartBloc ? card.cartBloc.salesmanName : ""
                // A long name takes a second line; the card grows to hold it.
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 14
                font.bold: true
            }
            Label {
                text: S.username
                font.pixelSize: 12
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
            }
            Label {
                objectName: "salesmanUsername"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: card.cartBloc ? card.cartBloc.salesmanUsername : ""
                elide: Text.ElideRight
                font.pixelSize: 14
            }
        }
        CustomAvatarWidget {
            objectName: "salesmanAvatar"
            firstName: card.cartBloc ? card.cartBloc.salesmanFirstName : ""
            lastName: card.cartBloc ? card.cartBloc.salesmanLastName : ""
            imageUrl: card.cartBloc ? WidgetText.mediaUrl(card.cartBloc.salesmanAvatar) : ""
            avatarRadius: 24
        }
    }
}
