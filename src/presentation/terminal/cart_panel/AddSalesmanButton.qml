import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages

// The salesman section of a sale: the cart's salesman with a remove action, or a button that
// opens the list of salesmen. The choice is stored on the selected buyer's cart.
ColumnLayout {
    id: section
    objectName: "addSalesmanButton"
    property var cartBloc: app.cartWatcherBloc
    // The sale's dialogs (SaleDialogs), which outlive this section: the picker opens there and
    // the choice is stored through it.
    property var dialogs: null
    // Whether the selected cart has a salesman.
    property bool hasSalesman: cartBloc ? cartBloc.salesmanId >= 0 : false
    readonly property bool dark: Material.theme === Material.Dark

    function choose(salesmanId) { dialogs.chooseSalesman(salesmanId) }
    function openSelection() { return dialogs.openSalesmanSelection() }

    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            text: S.salesman
            font.pixelSize: 12
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        }
        AbstractButton {
            objectName: "removeSalesman"
            Accessible.name: S.removeConsultant
            visible: section.hasSalesman
            onClicked: section.choose(-1)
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
                    text: S.removeConsultant
                    font.pixelSize: 12
                    color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
                }
            }
        }
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: section.hasSalesman ? info.implicitHeight : 56
        clip: true
        Behavior on implicitHeight { NumberAnimation { duration: 200 } }

        SalesmanInfoDisplay {
            id: info
            width: parent.width
            cartBloc: section.cartBloc
            opacity: section.hasSalesman ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
        AbstractButton {
            objectName: "connectSalesman"
            Accessible.name: S.connectConsultant
            width: parent.width
            height: 56
            opacity: section.hasSalesman ? 0 : 1
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            onClicked: section.openSelection()
            background: DashedBorderWidget {
                color: section.Material.primary
                cornerRadius: 10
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
                        text: S.connectConsultant
                        font.pixelSize: 14
                        font.bold: true
                        color: WidgetPalette.accentText(section.Material.theme === Material.Dark)
                    }
                }
            }
        }
    }
}
