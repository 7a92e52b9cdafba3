import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages
import Kelvu.CartPanel

// One cart line: number and name, unit price, line total, the quantity steps, the stock when
// it runs low, the custom price and delete buttons.
Item {
    id: tile
    required property var panel
    required property int index
    required property var cartItemId
    required property var cartId
    required property var productId
    required property string name
    required property double quantity
    required property double customPrice
    required property double unitPrice
    required property double defaultPrice
    required property double effectivePrice
    required property double lineTotal
    required property double fullTotal
    required property bool discounted
    required property double inStock
    required property int measurement
    required property bool busy

    objectName: "cartLine" + cartItemId
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var cart: panel.cartBloc
    readonly property double remaining: inStock - quantity
    readonly property bool canDecrement: quantity > 1
    readonly property bool canIncrement: measurement === 1 ? remaining - 1 >= 0 : remaining > 0
    readonly property bool customPrices: panel.terminalBloc ? panel.terminalBloc.customizeCartPrice
                                                            : false
    readonly property string stockText: remaining > 20 ? ""
        : S.inStock + " " + Format.quantityWithUnit(remaining, measurement)
    function priceUnit(code) {
        switch (code) {
        case 1: return S.kgForPiece
        case 2: return S.mForPiece
        case 3: return S.mSquareForPiece
        case 4: return S.lForPiece
        default: return ""
        }
    }
    // The line as the dialogs take it: its values when they opened.
    function snapshot() {
        return { cartItemId: cartItemId, cartId: cartId, productId: productId, name: name,
                 quantity: quantity, customPrice: customPrice, unitPrice: unitPrice,
                 effectivePrice: effectivePrice, inStock: inStock, measurement: measurement }
    }

    implicitHeight: content.implicitHeight + 20 + divider.height

    ColumnLayout {
        id: content
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        objectName: "lineTitle"
                        Layout.fillWidth: true
                        textFormat: Text.StyledText
                        text: "<font color=\"" + WidgetPalette.secondaryText(tile.dark) + "\">"
                              + (tile.index + 1) + ". </font>" + tile.escaped(WidgetText.unbroken(tile.name))
                        Accessible.name: (tile.index + 1) + ". " + tile.name
                        // A long name takes a second line rather than losing the words that
                        // tell it from its neighbours ("… 1 litre" and "… 0.5 litre").
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        maximumLineCount: 2
                        font.pixelSize: 15
                        font.bold: true
                    }
                    // Where a warning about a line changed behind the cashier's back would stand.
                    Item { Layout.preferredWidth: 16 }
                }
                Row {
                    spacing: 0
                    Label {
                        objectName: "defaultPrice"
                        visible: tile.effectivePrice !== tile.defaultPrice
                        text: Format.money(tile.defaultPrice) + " "
                        font.pixelSize: 12
                        font.strikeout: true
                        color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                    }
                    Label {
                        objectName: "unitPrice"
                        text: Format.money(tile.effectivePrice)
                        font.pixelSize: 12
                    }
                    Label {
                        text: tile.priceUnit(tile.measurement)
                        font.pixelSize: 12
                        color: WidgetPalette.secondaryText(tile.dark)
                    }
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop | Qt.AlignRight
                spacing: 2
                Label {
                    objectName: "lineTotal"
                    Layout.alignment: Qt.AlignRight
                    text: Format.money(tile.lineTotal)
                    font.pixelSize: 15
                    font.bold: true
                    color: WidgetPalette.accentText(tile.Material.theme === Material.Dark)
                }
                Label {
                    objectName: "fullTotal"
                    Layout.alignment: Qt.AlignRight
                    visible: tile.discounted
                    text: Format.money(tile.fullTotal)
                    font.pixelSize: 12
                    font.strikeout: true
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            StepButton {
                objectName: "minusButton"
                text: "-"
                iconPath: "qrc:/presentation/terminal/cart_panel/icons/minus.svg"
                pressAction: tile.canDecrement ? function() {
                    if (!tile.busy) tile.cart.decrement(tile.productId)
                } : null
            }
            CustomOutlinedButton {
                objectName: "quantityButton"
                Layout.preferredHeight: 36
                Layout.preferredWidth: Math.max(64, quantityLabel.implicitWidth + 24)
                borderSideWidth: 1
                borderSideColor: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.9)
                pressAction: function() { tile.panel.openQuantityDialog(tile.snapshot()) }
                Item {
                    implicitWidth: Math.max(quantityLabel.implicitWidth, 18)
                    implicitHeight: 20
                    Label {
                        id: quantityLabel
                        objectName: "quantityText"
                        anchors.centerIn: parent
                        visible: !tile.busy
                        text: CartFormat.quantity(tile.quantity)
                        font.pixelSize: 15
                        font.bold: true
                        color: WidgetPalette.onSurface(tile.dark)
                    }
                    ProgressSpinner {
                        objectName: "lineBusy"
                        anchors.centerIn: parent
                        visible: tile.busy
                        width: 18
                        height: 18
                        color: WidgetPalette.accentText(tile.Material.theme === Material.Dark)
                    }
                }
            }
            StepButton {
                objectName: "plusButton"
                text: "+"
                iconPath: "qrc:/presentation/terminal/cart_panel/icons/plus.svg"
                pressAction: tile.canIncrement ? function() {
                    if (!tile.busy) tile.cart.increment(tile.productId)
                } : null
            }
            Label {
                objectName: "stockText"
                Layout.fillWidth: true
                Layout.leftMargin: 4
                visible: tile.panel.isDesktop
                text: tile.stockText
                elide: Text.ElideRight
                font.pixelSize: 12
                color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
            }
            Item {
                visible: !tile.panel.isDesktop
                Layout.fillWidth: true
            }
            CustomOutlinedButton {
                objectName: "customPriceButton"
                text: S.settingCustomPrice
                visible: tile.customPrices
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                borderSideWidth: 1
                pressAction: function() { tile.panel.openCustomPriceDialog(tile.snapshot()) }
                SvgGenImage {
                    width: 20
                    height: 20
                    path: "qrc:/presentation/terminal/cart_panel/icons/price_tag.svg"
                    color: tile.discounted ? WidgetPalette.accentText(tile.Material.theme === Material.Dark)
                                           : WidgetPalette.readable(WidgetPalette.blueGrey,
                                                                    tile.Material.theme === Material.Dark)
                }
            }
            CustomOutlinedButton {
                objectName: "deleteLineButton"
                text: S.delete_
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                borderSideWidth: 1
                pressAction: function() { tile.panel.askToDelete(tile.cartItemId, tile.name) }
                SvgGenImage {
                    width: 20
                    height: 20
                    path: "qrc:/presentation/terminal/cart_panel/icons/delete_outline.svg"
                    color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
                }
            }
        }
        Label {
            objectName: "stockTextBelow"
            visible: !tile.panel.isDesktop && tile.stockText !== ""
            text: tile.stockText
            font.pixelSize: 12
            color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
        }
    }

    Rectangle {
        id: divider
        anchors.bottom: parent.bottom
        x: 12
        width: parent.width - 24
        height: 1
        color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)
    }

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
}
