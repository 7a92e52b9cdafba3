import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages

// The selected buyer's cart in its plainest form: the price type and reload buttons, the lines
// and the total. The full cart panel takes its place when it is given to the page.
Item {
    id: panel
    objectName: "cartPanelPlaceholder"
    property var terminal
    readonly property var cart: app.cartWatcherBloc
    readonly property var palette_: app.theme.theme

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                text: "Cart"
                font.pixelSize: 18
                font.weight: Font.DemiBold
                Layout.fillWidth: true
            }
            PriceTypeSelector { terminal: panel.terminal }
            ReloadButton {
                spinning: app.syncBloc.isSyncing
                buttonColor: app.connectivityBloc.status === "online" ? WidgetPalette.green : WidgetPalette.red
                tapAction: function() { panel.terminal.syncNow() }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.25)
        }
        ListView {
            id: lines
            objectName: "cartLines"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            model: panel.cart.lines
            delegate: Rectangle {
                objectName: "cartLine_" + model.productId
                width: ListView.view.width
                height: 56
                radius: 10
                color: WidgetPalette.withAlpha(panel.palette_.primary, 0.05)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "cartLineName"
                            text: model.name
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Label {
                            objectName: "cartLineQuantity"
                            text: panel.terminal.quantityText(model.quantity, 0) + " × "
                                  + panel.terminal.formatNumber(model.unitPrice)
                            font.pixelSize: 12
                            color: WidgetPalette.grey
                        }
                    }
                    Label {
                        text: panel.terminal.formatNumber(model.lineTotal) + " " + S.uzs
                        font.pixelSize: 14
                        font.bold: true
                    }
                }
            }
        }
        Column {
            objectName: "cartEmpty"
            visible: lines.count === 0
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: parent.height / 3
            spacing: 8
            SvgGenImage {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 56
                height: 56
                path: ":/presentation/terminal/icons/cart.svg"
                color: WidgetPalette.grey
                opacity: 0.35
            }
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.25)
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                text: S.totalPrice
                font.pixelSize: 16
                Layout.fillWidth: true
            }
            Label {
                objectName: "cartTotal"
                text: panel.terminal.formatNumber(panel.cart.totalPrice) + " " + S.uzs
                font.pixelSize: 18
                font.bold: true
            }
        }
    }
}
