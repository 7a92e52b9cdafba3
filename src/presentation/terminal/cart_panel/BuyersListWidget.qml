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

    // The profile and New Buyer stay in place at the ends; only the buyers between them scroll
    // when there are more than the bar has room for.
    implicitWidth: profileButton.width + 16
                   + (multiBuyer ? 8 + 1 + 8 + buyersRow.implicitWidth + 8 + newBuyerOneLine : 0)
    // New Buyer's width with its words on one line; on a bar too narrow for everything it takes
    // two lines, to leave the buyers more room.
    readonly property real newBuyerOneLine: Math.max(76, newBuyerMetrics.advanceWidth(S.newBuyer) + 20)
    readonly property bool crowded: width > 0 && implicitWidth > width + 1
    FontMetrics { id: newBuyerMetrics; font.pixelSize: 12 }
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
            Layout.preferredHeight: 60
            Layout.preferredWidth: width
            Layout.minimumWidth: width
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
            Layout.preferredWidth: buyersRow.implicitWidth
            Layout.maximumWidth: buyersRow.implicitWidth

            // Too narrow for every buyer: an arrow stands at each side of the strip, active
            // while there is more on its side, where the buyers fade out.
            readonly property bool overflows: buyersRow.implicitWidth > width + 1
            StripArrow {
                id: backArrow
                objectName: "buyersBack"
                visible: stripBox.overflows
                enabled: leftFade.more
                anchors.left: parent.left
                iconName: "chevron_left"
                onClicked: strip.move(-strip.step)
            }
            StripArrow {
                id: onArrow
                objectName: "buyersOn"
                visible: stripBox.overflows
                enabled: rightFade.more
                anchors.right: parent.right
                iconName: "chevron_right"
                onClicked: strip.move(strip.step)
            }

            Flickable {
                id: strip
                objectName: "buyersStrip"
                // A row of carts scrolls on purpose, with arrows beside it and its ends fading
                // while there is more beyond them.
                readonly property bool scrollsSideways: true
                readonly property real step: 104
                anchors.fill: parent
                anchors.leftMargin: stripBox.overflows ? backArrow.width + 4 : 0
                anchors.rightMargin: stripBox.overflows ? onArrow.width + 4 : 0
                contentWidth: buyersRow.implicitWidth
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
                function move(by) {
                    stepAnimation.to = Math.max(0, Math.min(contentWidth - width, contentX + by))
                    stepAnimation.restart()
                }
                // A strip that narrows (arrows come, the window shrinks) keeps the selected
                // buyer in sight too.
                function revealSelected() {
                    for (let i = 0; i < buyersRepeater.count; ++i) {
                        const button = buyersRepeater.itemAt(i)
                        if (button && button.selected) reveal(button)
                    }
                }
                onWidthChanged: Qt.callLater(revealSelected)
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

            // Narrow beside the arrows, which already say there is more: a whole buyer at the
            // edge keeps its label readable.
            ScrollEdgeFade { id: leftFade; flickable: strip; edge: Qt.LeftEdge; backdrop: bar.color; size: 12 }
            ScrollEdgeFade { id: rightFade; flickable: strip; edge: Qt.RightEdge; backdrop: bar.color; size: 12 }
        }
        CustomOutlinedButton {
            id: newBuyerButton
            objectName: "newBuyerButton"
            visible: bar.multiBuyer
            Layout.preferredHeight: 60
            Layout.preferredWidth: width
            Layout.minimumWidth: width
            height: 60
            width: bar.crowded ? Math.max(76, newBuyerLabel.longestWord + 20) : bar.newBuyerOneLine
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
