import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// Who is signed in and the open carts: a profile button, one button per buyer labelled by its
// position, and New Buyer. The cart panel follows the selected buyer from here.
Rectangle {
    id: bar
    objectName: "buyersBar"

    property var buyersBloc: app.buyersWatcherBloc
    property var cartBloc: app.cartWatcherBloc
    property var terminalBloc: app.terminalWatcherBloc
    property var priceTypeBloc: app.priceTypeBloc
    // The terminal page's, when there is one: a press on another buyer loads them afresh.
    property var paymentMethodsBloc: null
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool multiBuyer: terminalBloc ? terminalBloc.multiBuyer : false
    readonly property bool canAddBuyer: cartBloc ? !cartBloc.isEmpty : false

    // The profile button was pressed: the page opens the settings.
    signal profileRequested()

    function pressBuyer(buyerId, buttonItem) {
        const selected = buyersBloc.selectedBuyerId
        if (buyerId !== selected) {
            if (paymentMethodsBloc) paymentMethodsBloc.load()
        } else if (buyersBloc.buyerCount > 1) {
            menu.buyerId = buyerId
            const at = buttonItem.mapToItem(bar, 0, 0)
            menu.x = at.x
            menu.y = at.y - 50
            menu.open()
        }
        buyersBloc.selectBuyer(buyerId)
    }
    function addBuyer() {
        buyersBloc.addBuyer()
        if (paymentMethodsBloc) paymentMethodsBloc.load()
    }

    // The cart shows the selected buyer's lines under the selected price type.
    property real followedBuyer: -1
    function follow() {
        if (!buyersBloc || !cartBloc) return
        const id = buyersBloc.selectedBuyerId
        if (id < 0 || id === followedBuyer) return
        followedBuyer = id
        cartBloc.watchCartItems(id, priceTypeBloc ? priceTypeBloc.selectedPriceTypeId : -1)
    }
    Connections {
        target: bar.buyersBloc
        function onStateChanged() { bar.follow() }
    }
    Component.onCompleted: follow()

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 60 + 16
    radius: 12
    color: WidgetPalette.card(dark)
    border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
    border.width: 0.5

    Flickable {
        id: strip
        anchors.fill: parent
        anchors.margins: 8
        contentWidth: row.implicitWidth
        contentHeight: height
        clip: true
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width

        // Too narrow for every buyer, the strip keeps the selected one in sight.
        function reveal(button) {
            if (button.x < contentX) contentX = button.x
            else if (button.x + button.width > contentX + width)
                contentX = Math.min(contentWidth - width, button.x + button.width - width)
        }

        Row {
            id: row
            height: 60
            spacing: 8

            CustomOutlinedButton {
                objectName: "profileButton"
                height: 60
                width: Math.max(76, profileName.implicitWidth + 20)
                borderSideWidth: 1
                pressAction: function() { bar.profileRequested() }
                Column {
                    spacing: 2
                    SvgGenImage {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 26
                        height: 26
                        path: "assets/icons/user_circle.svg"
                        color: WidgetPalette.accentText(bar.Material.theme === Material.Dark)
                    }
                    LimitedTextWidget {
                        id: profileName
                        objectName: "profileName"
                        anchors.horizontalCenter: parent.horizontalCenter
                        fullText: bar.terminalBloc ? bar.terminalBloc.staffName : ""
                        font.pixelSize: 12
                        color: WidgetPalette.onSurface(bar.dark)
                    }
                }
            }
            Rectangle {
                visible: bar.multiBuyer
                width: 1
                height: 44
                anchors.verticalCenter: parent.verticalCenter
                color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.8)
            }
            Repeater {
                model: bar.multiBuyer && bar.buyersBloc ? bar.buyersBloc.buyers : null
                delegate: CustomOutlinedButton {
                    id: buyerButton
                    required property int index
                    required property var id
                    required property bool selected
                    objectName: "buyerButton" + index
                    height: 60
                    width: Math.max(76, buyerLabel.implicitWidth + 20)
                    // A reader hears which buyer is chosen.
                    choice: true
                    checked: selected
                    borderSideWidth: selected ? 3 : 1
                    borderSideColor: selected ? bar.Material.primary
                                              : WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
                    pressAction: function() { bar.pressBuyer(buyerButton.id, buyerButton) }
                    onSelectedChanged: if (selected) Qt.callLater(strip.reveal, buyerButton)
                    onXChanged: if (selected) Qt.callLater(strip.reveal, buyerButton)
                    Column {
                        spacing: 2
                        SvgGenImage {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 24
                            height: 24
                            path: "assets/icons/user.svg"
                            color: buyerButton.selected ? WidgetPalette.accentText(Material.theme === Material.Dark)
                                                        : WidgetPalette.onSurface(bar.dark)
                        }
                        Label {
                            id: buyerLabel
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: S.buyer(buyerButton.index + 1)
                            font.pixelSize: 12
                            font.bold: buyerButton.selected
                            color: WidgetPalette.onSurface(bar.dark)
                        }
                    }
                }
            }
            CustomOutlinedButton {
                objectName: "newBuyerButton"
                visible: bar.multiBuyer
                height: 60
                width: Math.max(76, newBuyerLabel.implicitWidth + 20)
                borderSideWidth: 1
                pressAction: bar.canAddBuyer ? function() { bar.addBuyer() } : null
                Column {
                    spacing: 2
                    SvgGenImage {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 24
                        height: 24
                        path: "assets/icons/add_user.svg"
                        color: bar.canAddBuyer ? WidgetPalette.accentText(Material.theme === Material.Dark) : WidgetPalette.disabled(bar.dark)
                    }
                    Label {
                        id: newBuyerLabel
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: S.newBuyer
                        font.pixelSize: 12
                        color: bar.canAddBuyer ? WidgetPalette.onSurface(bar.dark)
                                               : WidgetPalette.disabled(bar.dark)
                    }
                }
            }
        }
    }

    // Where the strip goes on beyond its edge, the buyers fade out: the sign that it scrolls.
    ScrollEdgeFade { flickable: strip; edge: Qt.LeftEdge; backdrop: bar.color }
    ScrollEdgeFade { flickable: strip; edge: Qt.RightEdge; backdrop: bar.color }

    Menu {
        id: menu
        objectName: "buyerMenu"
        property real buyerId: -1
        width: 160
        MenuItem {
            objectName: "deleteBuyer"
            text: S.delete_
            icon.source: "qrc:/presentation/terminal/cart_panel/icons/delete_outline.svg"
            icon.color: WidgetPalette.red
            onTriggered: bar.buyersBloc.removeBuyer(menu.buyerId)
        }
    }
}
