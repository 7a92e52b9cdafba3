import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages

// The customer section of a sale: the cart's customer with a remove action, or a box that opens
// the customer list. The choice is stored on the selected buyer's cart.
ColumnLayout {
    id: section
    objectName: "addClientButton"
    property var cartBloc: app.cartWatcherBloc
    // The sale's dialogs (SaleDialogs), which outlive this section: the picker opens there and
    // the choice is stored through it.
    property var dialogs: null
    property bool hasClient: cartBloc ? cartBloc.clientId !== "" : false
    readonly property bool dark: Material.theme === Material.Dark

    function choose(clientId) { dialogs.chooseClient(clientId) }
    function openSelection() { return dialogs.openClientSelection() }

    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            text: S.client
            font.pixelSize: 12
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        }
        AbstractButton {
            objectName: "removeClient"
            visible: section.hasClient
            Accessible.name: S.removeClient
            onClicked: section.choose("")
            contentItem: Row {
                spacing: 4
                SvgGenImage {
                    width: 18
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    path: "qrc:/presentation/terminal/cart_panel/icons/person_remove.svg"
                    color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
                }
                Label {
                    text: S.removeClient
                    font.pixelSize: 12
                    color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
                }
            }
        }
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: section.hasClient ? info.implicitHeight : 56
        clip: true
        Behavior on implicitHeight { NumberAnimation { duration: 200 } }

        ClientInfoDisplay {
            id: info
            width: parent.width
            cartBloc: section.cartBloc
            opacity: section.hasClient ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
        AbstractButton {
            objectName: "connectClient"
            width: parent.width
            height: 56
            opacity: section.hasClient ? 0 : 1
            visible: opacity > 0
            Accessible.name: S.connectClient
            Behavior on opacity { NumberAnimation { duration: 200 } }
            onClicked: section.openSelection()
            background: DashedBorderWidget {
                color: section.Material.primary
                cornerRadius: 8
                strokeWidth: 1
                dashLength: 6
                gapLength: 4
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    SvgGenImage {
                        width: 22
                        height: 22
                        anchors.verticalCenter: parent.verticalCenter
                        path: "qrc:/presentation/terminal/cart_panel/icons/person_add.svg"
                        color: WidgetPalette.accentText(section.Material.theme === Material.Dark)
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: S.connectClient
                        font.pixelSize: 14
                        font.bold: true
                        color: WidgetPalette.accentText(section.Material.theme === Material.Dark)
                    }
                }
            }
        }
    }
}
