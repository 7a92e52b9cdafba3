import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// The price type menu of the cart panel: orange with a badge while a price type is selected,
// its tag dark on the orange (white on it would not be seen).
Item {
    id: selector
    objectName: "priceTypeSelector"
    property var terminal
    readonly property var prices: app.priceTypeBloc
    readonly property var available: prices.availablePriceTypes
    readonly property bool selected: prices.selectedPriceTypeId !== -1
    readonly property var palette_: app.theme.theme
    visible: available.length > 0
    implicitWidth: visible ? 40 : 0
    implicitHeight: 40

    function selectedName() {
        for (let i = 0; i < available.length; ++i)
            if (available[i].id === prices.selectedPriceTypeId) return available[i].name
        return prices.selectedPriceTypeName
    }

    CustomSquareButton {
        id: button
        objectName: "priceTypeButton"
        anchors.fill: parent
        focusPolicy: Qt.NoFocus
        backgroundColor: selector.selected ? "#FF9800" : WidgetPalette.withAlpha(selector.palette_.primary, 0.1)
        elevation: 0
        pressAction: function() { menu.openFrom(button) }
        SvgGenImage {
            width: 20
            height: 20
            path: ":/presentation/terminal/icons/price_tag.svg"
            color: selector.selected ? "#1F1F1F"
                                     : WidgetPalette.accentText(Material.theme === Material.Dark)
        }
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: selector.selected ? S.priceType + ": " + selector.selectedName() : S.selectPriceType
        Accessible.name: ToolTip.text
    }
    Rectangle {
        objectName: "priceTypeBadge"
        visible: selector.selected
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: -6
        anchors.topMargin: -6
        width: 18
        height: 18
        radius: 9
        color: WidgetPalette.redFill
        border.color: selector.palette_.card
        border.width: 1.5
        Label {
            anchors.centerIn: parent
            text: "1"
            color: "#FFFFFF"
            font.pixelSize: 10
            font.bold: true
        }
    }

    AppMenu {
        id: menu
        objectName: "priceTypeMenu"
        y: 40
        Instantiator {
            model: [{ id: -1, name: S.defaultPrice }].concat(selector.available)
            onObjectAdded: function(index, object) { menu.insertItem(index, object) }
            onObjectRemoved: function(index, object) { menu.removeItem(object) }
            delegate: MenuItem {
                objectName: "priceTypeItem_" + modelData.id
                height: 48
                text: modelData.name
                readonly property bool chosen: modelData.id === selector.prices.selectedPriceTypeId
                // A reader hears the chosen price type checked, as the mark shows it. Not
                // checkable, so choosing it does not flip it; when a reader connects, the item
                // writes its own checkable (false) over the declared one: kept true.
                Accessible.checkable: true
                Accessible.onCheckableChanged: Accessible.checkable = true
                checked: chosen
                onTriggered: selector.terminal.selectPriceType(modelData.id)
                indicator: null
                rightPadding: 44
                SvgGenImage {
                    visible: parent.chosen
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    path: ":/presentation/terminal/icons/check.svg"
                    color: WidgetPalette.readable(WidgetPalette.green, Material.theme === Material.Dark)
                }
            }
        }
    }
}
