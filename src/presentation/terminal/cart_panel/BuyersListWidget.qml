import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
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
            menu.openFrom(buttonItem)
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
        function onStateChanged() {
            bar.follow()
            bar.keysToSelected()
        }
    }

    // The buyer deleted from a menu opened by the keyboard had it: the keyboard goes to the
    // buyer chosen in their place, not to nothing, once the menu has let it go.
    property real keysLeaveBuyer: -1
    function keysToSelected() {
        if (keysLeaveBuyer < 0 || menu.visible || !buyersBloc) return
        const id = buyersBloc.selectedBuyerId
        if (id === keysLeaveBuyer) return
        for (let i = 0; i < buyersRepeater.count; ++i) {
            const button = buyersRepeater.itemAt(i)
            if (button && button.id === id && button.id !== keysLeaveBuyer) {
                keysLeaveBuyer = -1
                button.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }
    Component.onCompleted: follow()

    // The profile and New Buyer stay in place at the ends; only the buyers between them scroll
    // when there are more than the bar has room for. Every width is whole pixels, so the row lays
    // out to exactly the width it asks for.
    implicitWidth: profileButton.wanted + 16
                   + (multiBuyer ? 8 + 1 + 8 + rowWidth + 8 + newBuyerOneLine : 0)
    // New Buyer's width with its words on one line; on a bar too narrow for everything it takes
    // two lines, to leave the buyers more room.
    readonly property real newBuyerOneLine: Math.max(76, Math.ceil(newBuyerMetrics.advanceWidth(S.newBuyer)) + 20)
    readonly property bool crowded: width > 0 && implicitWidth > width + 0.5
    FontMetrics { id: newBuyerMetrics; font.pixelSize: 12 }
    // Every buyer's button is as wide as the widest label among them (in bold, as the selected
    // one is drawn): a strip too narrow for all of them then shows a whole number of them.
    readonly property int buyerCount: buyersRepeater.count
    FontMetrics { id: buyerMetrics; font.pixelSize: 12; font.bold: true }
    readonly property real buyerWidth: {
        let widest = 0
        for (let i = 1; i <= Math.max(1, buyerCount); ++i)
            widest = Math.max(widest, buyerMetrics.advanceWidth(S.buyer(i)))
        return Math.max(76, Math.ceil(widest) + 20)
    }
    readonly property real buyerStep: buyerWidth + 8
    readonly property real rowWidth: buyerCount > 0 ? buyerCount * buyerStep - 8 : 0
    implicitHeight: 60 + 16
    radius: 12
    color: WidgetPalette.card(dark)
    border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
    border.width: 0.5

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        CustomOutlinedButton {
            id: profileButton
            objectName: "profileButton"
            // Its width is the layout's to give, from what it asks: a width of its own bound
            // to the layout's would keep an old value once the layout had set it.
            readonly property real wanted: Math.max(76, Math.ceil(profileName.implicitWidth) + 20)
            Layout.preferredHeight: 60
            Layout.preferredWidth: wanted
            Layout.minimumWidth: wanted
            Layout.maximumWidth: wanted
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
            Layout.preferredWidth: 1
            Layout.preferredHeight: 44
            Layout.alignment: Qt.AlignVCenter
            color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.8)
        }
        Item {
            id: stripBox
            visible: bar.multiBuyer
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: bar.rowWidth
            Layout.maximumWidth: bar.rowWidth

            // Too narrow for every buyer: the strip shows as many whole buyers as fit between
            // two arrows, each active while there are more on its side, and moves a buyer at a
            // time; no buyer is ever shown in part.
            readonly property bool overflows: bar.crowded && bar.rowWidth > width + 0.5
            readonly property int shownCount: overflows
                ? Math.max(1, Math.floor((width - 2 * (backArrow.width + 4) + 8) / bar.buyerStep))
                : bar.buyerCount
            StripArrow {
                id: backArrow
                objectName: "buyersBack"
                visible: stripBox.overflows
                enabled: strip.contentX > 0.5
                x: strip.x - width - 4
                iconName: "chevron_left"
                onClicked: strip.move(-strip.step)
            }
            StripArrow {
                id: onArrow
                objectName: "buyersOn"
                visible: stripBox.overflows
                enabled: strip.contentX < strip.maxX - 0.5
                x: strip.x + strip.width + 4
                iconName: "chevron_right"
                onClicked: strip.move(strip.step)
            }

            Flickable {
                id: strip
                objectName: "buyersStrip"
                // A row of carts scrolls on purpose, with arrows beside it.
                readonly property bool scrollsSideways: true
                readonly property real step: bar.buyerStep
                readonly property real maxX: Math.max(0, contentWidth - width)
                width: stripBox.overflows ? stripBox.shownCount * bar.buyerStep - 8 : stripBox.width
                x: stripBox.overflows ? Math.floor((stripBox.width - width) / 2) : 0
                height: parent.height
                contentWidth: bar.rowWidth
                contentHeight: height
                clip: true
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                interactive: stripBox.overflows

                // Where the strip may stand: a whole buyer at its left end.
                function snapped(x) { return Math.max(0, Math.min(maxX, Math.round(x / step) * step)) }
                // Too narrow for every buyer, the strip keeps the selected one in sight.
                function reveal(button) {
                    const left = button.index * step
                    if (left < contentX) contentX = left
                    else if (left + bar.buyerWidth > contentX + width) contentX = snapped(left + bar.buyerWidth - width)
                }
                function move(by) {
                    stepAnimation.to = snapped(contentX + by)
                    stepAnimation.restart()
                }
                // A strip that narrows or widens (arrows come, the window changes) keeps the
                // selected buyer in sight and stands on a whole buyer.
                function revealSelected() {
                    contentX = snapped(contentX)
                    for (let i = 0; i < buyersRepeater.count; ++i) {
                        const button = buyersRepeater.itemAt(i)
                        if (button && button.selected) reveal(button)
                    }
                }
                onWidthChanged: Qt.callLater(revealSelected)
                onContentWidthChanged: Qt.callLater(revealSelected)
                // A drag ends on a whole buyer too.
                onMovementEnded: move(0)
                NumberAnimation {
                    id: stepAnimation
                    target: strip
                    property: "contentX"
                    duration: 200
                    easing.type: Easing.OutCubic
                }

                Row {
                    id: buyersRow
                    height: 60
                    spacing: 8
                    Repeater {
                        id: buyersRepeater
                        model: bar.multiBuyer && bar.buyersBloc ? bar.buyersBloc.buyers : null
                        delegate: CustomOutlinedButton {
                            id: buyerButton
                            required property int index
                            required property var id
                            required property bool selected
                            objectName: "buyerButton" + index
                            height: 60
                            width: bar.buyerWidth
                            // A reader hears which buyer is chosen.
                            choice: true
                            checked: selected
                            borderSideWidth: selected ? 3 : 1
                            borderSideColor: selected ? bar.Material.primary
                                                      : WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
                            pressAction: function() { bar.pressBuyer(buyerButton.id, buyerButton) }
                            onSelectedChanged: if (selected) Qt.callLater(strip.reveal, buyerButton)
                            // A buyer the keyboard reaches comes into sight whole.
                            onActiveFocusChanged: if (activeFocus) strip.reveal(buyerButton)
                            Column {
                                spacing: 2
                                SvgGenImage {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: 24
                                    height: 24
                                    path: "assets/icons/user.svg"
                                    color: buyerButton.selected ? WidgetPalette.accentText(bar.dark)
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
                }
            }
        }
        CustomOutlinedButton {
            id: newBuyerButton
            objectName: "newBuyerButton"
            visible: bar.multiBuyer
            readonly property real wanted: bar.crowded ? Math.max(76, Math.ceil(newBuyerLabel.longestWord) + 20)
                                                       : bar.newBuyerOneLine
            Layout.preferredHeight: 60
            Layout.preferredWidth: wanted
            Layout.minimumWidth: wanted
            Layout.maximumWidth: wanted
            borderSideWidth: 1
            pressAction: bar.canAddBuyer ? function() { bar.addBuyer() } : null
            Column {
                spacing: 2
                SvgGenImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 24
                    height: 24
                    path: "assets/icons/add_user.svg"
                    color: bar.canAddBuyer ? WidgetPalette.accentText(bar.dark) : WidgetPalette.disabled(bar.dark)
                }
                Label {
                    id: newBuyerLabel
                    readonly property real longestWord:
                        Math.max(...S.newBuyer.split(" ").map(w => newBuyerMetrics.advanceWidth(w)))
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: newBuyerButton.width - 20
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    lineHeight: 0.9
                    text: S.newBuyer
                    font.pixelSize: 12
                    color: bar.canAddBuyer ? WidgetPalette.onSurface(bar.dark)
                                           : WidgetPalette.disabled(bar.dark)
                }
            }
        }
        // A bar wider than its buttons keeps them together at its start.
        Item { Layout.fillWidth: true; visible: !bar.multiBuyer }
    }

    component StripArrow: AbstractButton {
        id: arrow
        property string iconName: ""
        readonly property bool dark: Material.theme === Material.Dark
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        focusPolicy: Qt.NoFocus
        Accessible.name: iconName === "chevron_left" ? S.showEarlierBuyers : S.showLaterBuyers
        background: Rectangle {
            radius: 14
            color: WidgetPalette.card(arrow.dark)
            border.width: 1
            border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.6)
        }
        contentItem: Item {
            SvgGenImage {
                anchors.centerIn: parent
                width: 18
                height: 18
                path: arrow.iconName
                color: WidgetPalette.onSurface(arrow.dark)
                opacity: arrow.enabled ? 1 : 0.3
            }
        }
    }

    AppMenu {
        id: menu
        objectName: "buyerMenu"
        property real buyerId: -1
        width: 160
        MenuItem {
            objectName: "deleteBuyer"
            text: S.delete_
            icon.source: "qrc:/presentation/terminal/cart_panel/icons/delete_outline.svg"
            icon.color: WidgetPalette.red
            onTriggered: {
                bar.keysLeaveBuyer = menu.openedByKeys ? menu.buyerId : -1
                bar.buyersBloc.removeBuyer(menu.buyerId)
            }
        }
        onClosed: bar.keysToSelected()
    }
}
