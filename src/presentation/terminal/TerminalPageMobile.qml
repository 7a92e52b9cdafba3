import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets

// The narrow sales screen: a header with the search bar over the products; the cart opens over
// everything from a floating button.
Item {
    id: root
    objectName: "terminalPageMobile"
    property var terminal
    property var childRouter
    property Component cartPanel: null
    property bool cartOpen: false
    readonly property var palette_: app.theme.theme
    readonly property bool searching: terminal.searchProductBloc.lastSearchString.length > 0

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ProductSearchHeader {
            terminal: root.terminal
            Layout.fillWidth: true
        }

        // The products end above the cart button, which keeps its own strip at the bottom: no
        // tile lies under it, whether a list is scrolled or at rest.
        Item {
            objectName: "productArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.bottomMargin: cartButton.height + cartButton.anchors.margins + 8

            // Removed during a search, not hidden.
            Loader {
                anchors.fill: parent
                active: !root.searching
                sourceComponent: NestedPageArea {
                    objectName: "nestedPageArea"
                    terminal: root.terminal
                    router: root.childRouter
                    extraBottomInset: 0
                }
            }
            Loader {
                anchors.fill: parent
                active: root.searching
                sourceComponent: ProductGrid {
                    objectName: "searchResultGrid"
                    terminal: root.terminal
                    model: root.terminal.searchProductBloc.foundedProducts
                    extraBottomInset: 0
                }
            }
        }
    }

    RoundButton {
        id: cartButton
        objectName: "cartButton"
        visible: !root.cartOpen
        width: 60
        height: 60
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        focusPolicy: Qt.NoFocus
        // The icon and the badge say it to the eye; a screen reader says what it opens and the
        // count the badge shows.
        Accessible.name: S.openTheCart(root.terminal.cartLineCount)
        Material.background: Material.primary
        Material.elevation: 6
        onClicked: root.cartOpen = true
        contentItem: Item {
            SvgGenImage {
                anchors.centerIn: parent
                width: 26
                height: 26
                path: ":/presentation/terminal/icons/cart.svg"
                color: "#FFFFFF"
            }
        }

        Rectangle {
            objectName: "cartBadge"
            visible: root.terminal.cartLineCount > 0
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.rightMargin: 2
            anchors.topMargin: 2
            width: Math.max(22, countText.implicitWidth + 10)
            height: 22
            radius: 11
            color: WidgetPalette.redFill  // white reads on it at 4.5:1
            Label {
                id: countText
                objectName: "cartBadgeText"
                anchors.centerIn: parent
                text: root.terminal.cartLineCount
                color: "#FFFFFF"
                font.pixelSize: 11
                font.bold: true
            }
        }
    }

    Rectangle {
        objectName: "cartOverlay"
        visible: root.cartOpen
        anchors.fill: parent
        color: root.palette_.card

        // The products underneath take no clicks.
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                Layout.leftMargin: 4
                spacing: 4
                ToolButton {
                    objectName: "cartBackButton"
                    focusPolicy: Qt.NoFocus
                    Accessible.name: S.back
                    onClicked: root.cartOpen = false
                    contentItem: SvgGenImage {
                        implicitWidth: 24
                        implicitHeight: 24
                        path: ":/presentation/terminal/icons/arrow_back.svg"
                        color: root.palette_.onSurface
                    }
                }
                Label {
                    text: S.cart
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    Layout.fillWidth: true
                }
            }
            Rectangle {
                Layout.fillWidth: true
                height: 1
                color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.25)
            }
            Loader {
                Layout.fillWidth: true
                Layout.fillHeight: true
                active: root.cartOpen
                sourceComponent: root.cartPanel
            }
        }
    }
}
