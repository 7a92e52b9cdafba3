import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages
import Kelvu.CartPanel

// A custom unit price for one cart line, typed or taken from a percentage of the price; never
// above the price of the selected price type. The form holder judges Save on the newest text,
// which the state shown here may not have caught up with yet: the dialog closes once the price
// is stored, and stays open with the reason when it is refused or its write fails (a notice).
DialogFrame {
    id: dialog
    objectName: "customPriceDialog"
    property var line: ({})
    // The quick percentages of the terminal layout settings.
    property var percentages: []
    readonly property var form: holder.bloc
    readonly property double productPrice: line.effectivePrice || 0
    readonly property bool canSave: form !== null && form.valid && !form.saving

    function unitText(code) {
        switch (code) {
        case 1: return S.kg
        case 2: return S.m
        case 3: return S.mSquare
        case 4: return S.l
        default: return S.piece
        }
    }
    function edited(text) { form.priceChanged(text, productPrice) }
    function applyPercentage(p) {
        priceField.text = String(Math.floor(productPrice * p / 100 + 0.5))
        priceField.edited = true
        edited(priceField.text)
    }
    function save() {
        if (form === null || form.saving) return
        form.submit(line.cartItemId, line.cartId, line.productId, line.quantity, line.customPrice)
    }

    title: S.settingCustomPrice
    preferredWidth: 460

    RegistryBloc {
        id: holder
        kind: "customPriceForm"
    }
    Connections {
        target: dialog.form
        function onStateChanged() { if (dialog.form.saved) dialog.close() }
    }
    Component.onCompleted: {
        if (line.customPrice > 0) priceField.text = CartFormat.number(line.customPrice).replace(/,/g, "")
    }
    onOpened: priceField.field.forceActiveFocus()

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
            text: S.price
            font.pixelSize: 14
            color: WidgetPalette.withAlpha(WidgetPalette.onSurface(dialog.dark), 0.7)
        }
        Label {
            objectName: "productPrice"
            Layout.fillWidth: true
            text: Format.money(dialog.productPrice)
            font.pixelSize: 14
            font.bold: true
        }
    }

    FormField {
        id: priceField
        objectName: "customPriceField"
        width: parent.width
        label: S.enterCustomPrice
        hintText: S.pleaseEnterTheAmountOfTheMoney
        suffixText: "/ " + dialog.unitText(dialog.line.measurement)
        suffixBoxed: true
        errorText: dialog.form ? dialog.form.errorMessage : ""
        validator: RegularExpressionValidator { regularExpression: /^\d*\.?\d*$/ }
        onEdit: text => dialog.edited(text)
        // Once edited: the price it opened with is not yet the form's value.
        onAccepted: if (priceField.edited && priceField.text !== "") dialog.save()
    }

    Flow {
        objectName: "percentages"
        visible: dialog.percentages.length > 0
        width: parent.width
        spacing: 8
        Repeater {
            model: dialog.percentages
            delegate: CustomOutlinedButton {
                required property var modelData
                objectName: "percentage" + Math.floor(modelData + 0.5)
                height: 36
                width: Math.max(64, percentLabel.implicitWidth + 24)
                borderSideWidth: 1
                borderSideColor: WidgetPalette.accentText(dialog.dark)
                pressAction: function() { dialog.applyPercentage(modelData) }
                Label {
                    id: percentLabel
                    text: Math.floor(modelData + 0.5) + "%"
                    font.pixelSize: 14
                    font.bold: true
                    color: WidgetPalette.accentText(dialog.Material.theme === Material.Dark)
                }
            }
        }
    }

    DialogButtons {
        width: parent.width
        acceptText: S.save
        acceptObjectName: "saveButton"
        canAccept: dialog.canSave
        busy: dialog.form !== null && dialog.form.saving
        onCancel: dialog.close()
        onAccept: dialog.save()
    }
}
