import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages
import Kelvu.CartPanel

// The quantity of a cart line: typed in pieces, or for goods sold by weight, length, area or
// volume in the base unit or its sub-unit, or worked out from an amount of money. Its own form
// holder checks the input against the stock and writes the line.
DialogFrame {
    id: dialog
    objectName: "quantityDialog"
    // The line as it was when the dialog opened (see CartListTile.snapshot).
    property var line: ({})
    property var cartBloc: null
    readonly property var form: holder.bloc
    readonly property bool pieces: line.measurement === 0
    readonly property var type: typeOf(line.measurement)
    // 0 the base unit, 1 its sub-unit.
    property int unitPosition: 0
    readonly property int unit: pieces ? 0 : (unitPosition === 0 ? type.base : type.sub)
    readonly property double unitPrice: line.unitPrice || 0
    readonly property bool updating: form ? form.isUpdating : false

    function typeOf(code) {
        switch (code) {
        case 1: return { base: 1, sub: 2, factor: 1000, title: S.changingWeight,
                         quantityLabel: S.weight, priceLabel: S.priceByWeight,
                         names: [S.kilogram, S.gram], stockUnit: S.kg }
        case 2: return { base: 3, sub: 4, factor: 100, title: S.changingLength,
                         quantityLabel: S.length, priceLabel: S.priceByLength,
                         names: [S.meter, S.centimeter], stockUnit: S.m }
        case 3: return { base: 7, sub: 8, factor: 10000, title: S.changingArea,
                         quantityLabel: S.area, priceLabel: S.price,
                         names: [S.mSquare, S.cmSquare], stockUnit: S.mSquare }
        case 4: return { base: 5, sub: 6, factor: 1000, title: S.changingQuantity,
                         quantityLabel: S.liter, priceLabel: S.price,
                         names: [S.liter, S.milliliter], stockUnit: S.l }
        default: return { base: 3, sub: 3, factor: 1, title: "", quantityLabel: "",
                          priceLabel: "", names: ["", ""], stockUnit: "" }
        }
    }
    function factorShown() { return unitPosition === 1 ? type.factor : 1 }

    // The fields are corrected while the key that made them wrong is handled: a correction that
    // came with the form's state a moment later would land on whatever was typed since (a
    // selection the cashier made to type over, a digit).
    function quantityEdited(text) {
        if (!form) return
        const judged = form.judgeQuantity(text, line.inStock, unit)
        if (judged.overStock) {
            resetToStock()
            return
        }
        if (judged.valid)
            moneyField.text = pieces ? CartFormat.number(judged.quantity * unitPrice)
                                     : CartFormat.quantity(judged.quantity * unitPrice)
        form.quantityChanged(text, line.inStock, unit)
    }
    function moneyEdited(text) {
        const amount = CartFormat.parse(text)
        if (isNaN(amount)) return
        let weight = ""
        if (unitPrice > 0) {
            weight = CartFormat.quantity(amount / unitPrice * factorShown())
            quantityField.text = weight
        }
        if (!form) return
        if (form.judgePrice(text, line.inStock, unitPrice).overStock) {
            resetToMaximum()
            return
        }
        form.pricedChanged(text, weight, line.inStock, unit, unitPrice)
    }
    function resetToStock() {
        const text = CartFormat.quantity(line.inStock * factorShown())
        quantityField.text = text
        moneyField.text = pieces ? CartFormat.number(line.inStock * unitPrice)
                                 : CartFormat.quantity(line.inStock * unitPrice)
        form.quantityChanged(text, line.inStock, unit)
    }
    function resetToMaximum() {
        moneyField.text = CartFormat.quantity(unitPrice * line.inStock)
        quantityField.text = CartFormat.quantity(line.inStock * factorShown())
        form.pricedChanged(moneyField.text, quantityField.text, line.inStock, unit, unitPrice)
    }
    function switchUnit(position) {
        if (position === unitPosition) return
        const value = CartFormat.parse(quantityField.text)
        unitPosition = position
        if (isNaN(value)) return
        const converted = position === 1 ? value * type.factor : value / type.factor
        quantityField.text = CartFormat.quantity(converted)
        form.quantityChanged(CartFormat.plain(converted), line.inStock, unit)
    }
    function submit() {
        form.submit(line.cartItemId, line.cartId, line.productId, line.quantity, line.customPrice)
    }
    // Enter right after a key may come before the form has judged that key: the form judges
    // the submission on the newest value and says why it refuses one.
    function submitFromQuantity() {
        if (!updating && quantityField.text !== "") submit()
    }
    function submitFromMoney() {
        if (!updating && moneyField.text !== "") submit()
    }
    function followForm() {
        if (form && form.succeeded) close()
    }

    title: pieces ? S.changingQuantity : type.title
    preferredWidth: pieces ? 440 : 480

    RegistryBloc {
        id: holder
        kind: "cartQuantityForm"
    }
    Connections {
        target: dialog.form
        function onStateChanged() { dialog.followForm() }
    }
    Component.onCompleted: {
        if (pieces) {
            quantityField.text = CartFormat.number(line.quantity).replace(/,/g, "")
            moneyField.text = CartFormat.number(unitPrice * line.quantity)
        } else {
            quantityField.text = CartFormat.quantity(line.quantity)
            moneyField.text = CartFormat.quantity(unitPrice * line.quantity)
        }
    }
    onOpened: {
        quantityField.field.forceActiveFocus()
        quantityField.field.selectAll()
    }

    GridLayout {
        width: parent.width
        columns: 2
        columnSpacing: 8
        rowSpacing: 6
        Label {
            text: S.product
            font.pixelSize: 14
            color: WidgetPalette.withAlpha(WidgetPalette.onSurface(dialog.dark), 0.7)
        }
        Label {
            objectName: "productName"
            Layout.fillWidth: true
            text: dialog.line.name || ""
            wrapMode: Text.Wrap
            font.pixelSize: 14
            font.bold: true
        }
        Label {
            text: S.inStock
            font.pixelSize: 14
            color: WidgetPalette.withAlpha(WidgetPalette.onSurface(dialog.dark), 0.7)
        }
        Label {
            objectName: "stock"
            Layout.fillWidth: true
            text: Format.quantityWithUnit(dialog.line.inStock || 0, dialog.line.measurement || 0)
            font.pixelSize: 14
            font.bold: true
        }
    }

    // The two units; the selected one is filled.
    Row {
        objectName: "unitToggle"
        visible: !dialog.pieces
        width: parent.width
        height: 40
        Repeater {
            model: 2
            delegate: AbstractButton {
                id: unitButton
                required property int index
                objectName: "unit" + index
                width: parent.width / 2
                height: 40
                // A reader hears each unit by its name, as one of two, and which is chosen. Not
                // checkable, so a press does not flip it: the dialog switches the unit. When a
                // reader connects, the button writes its own checkable (false) over the declared
                // one: kept true.
                text: dialog.type.names[unitButton.index]
                Accessible.role: Accessible.RadioButton
                Accessible.checkable: true
                Accessible.onCheckableChanged: Accessible.checkable = true
                checked: dialog.unitPosition === index
                onClicked: dialog.switchUnit(index)
                background: Rectangle {
                    radius: 8
                    color: unitButton.checked ? dialog.Material.primary : "transparent"
                    border.width: 1
                    border.color: unitButton.checked ? dialog.Material.primary
                                                     : WidgetPalette.withAlpha(WidgetPalette.divider(), 0.9)
                }
                contentItem: Label {
                    text: unitButton.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 14
                    font.bold: unitButton.checked
                    color: unitButton.checked ? "#FFFFFF" : WidgetPalette.onSurface(dialog.dark)
                }
            }
        }
    }

    GridLayout {
        width: parent.width
        columns: dialog.pieces && dialog.width > 360 ? 2 : 1
        columnSpacing: 12
        rowSpacing: 12
        FormField {
            id: quantityField
            objectName: "quantityField"
            Layout.fillWidth: true
            // Side by side the two fields share the row evenly, so that a message under the
            // quantity does not wrap word by word in a narrow column.
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            label: dialog.pieces ? S.quantity : dialog.type.quantityLabel
            suffixText: dialog.pieces ? "" : dialog.type.names[dialog.unitPosition]
            errorText: dialog.form ? dialog.form.quantityError : ""
            onEdit: text => dialog.quantityEdited(text)
            onAccepted: dialog.submitFromQuantity()
        }
        FormField {
            id: moneyField
            objectName: "moneyField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            label: dialog.pieces ? S.price : dialog.type.priceLabel
            suffixText: S.uzs
            readOnly: dialog.pieces
            errorText: dialog.pieces || !dialog.form ? "" : dialog.form.priceError
            onEdit: text => dialog.moneyEdited(text)
            onAccepted: if (!dialog.pieces) dialog.submitFromMoney()
        }
    }

    Label {
        objectName: "writeFailure"
        visible: text !== ""
        width: parent.width
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
        text: dialog.form ? dialog.form.failureMessage : ""
        font.pixelSize: 12
        color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
    }

    DialogButtons {
        width: parent.width
        acceptText: S.update
        acceptObjectName: "updateButton"
        canAccept: dialog.form !== null && !dialog.updating && dialog.form.quantityValid
        busy: dialog.updating
        onCancel: dialog.close()
        onAccept: dialog.submit()
    }
}
