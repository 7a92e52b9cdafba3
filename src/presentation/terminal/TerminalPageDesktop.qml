import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets

// The wide sales screen: the search bar over the products on the left, the cart panel on the
// right in a panel the user can widen.
Item {
    id: root
    objectName: "terminalPageDesktop"
    property var terminal
    property var childRouter
    property Component cartPanel: null
    property Component buyersBar: null
    readonly property var palette_: app.theme.theme
    readonly property bool searching: terminal.searchProductBloc.lastSearchString.length > 0

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            SearchProductTextFieldAndToggleThemeBtn {
                terminal: root.terminal
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 12
                Layout.bottomMargin: 8
            }

            Item {
                id: productArea
                objectName: "productArea"
                Layout.fillWidth: true
                Layout.fillHeight: true

                // The products end above the buyers bar, which keeps its own strip at the
                // bottom: no tile lies under it, and the last row needs no room to scroll clear.
                readonly property real barRoom: buyersBarSlot.item && buyersBarSlot.item.visible
                                                ? buyersBarSlot.item.height + 16 + 8 : 0

                // Hidden, not gone, during a search: the open category and its scroll position
                // are there again when the text is cleared.
                NestedPageArea {
                    objectName: "nestedPageArea"
                    anchors.fill: parent
                    anchors.bottomMargin: productArea.barRoom
                    extraBottomInset: 0
                    terminal: root.terminal
                    router: root.childRouter
                    visible: !root.searching
                    enabled: visible
                }

                Loader {
                    anchors.fill: parent
                    anchors.bottomMargin: productArea.barRoom
                    active: root.searching
                    sourceComponent: ProductGrid {
                        objectName: "searchResultGrid"
                        terminal: root.terminal
                        model: root.terminal.searchProductBloc.foundedProducts
                        extraBottomInset: 0
                    }
                }

                Loader {
                    id: buyersBarSlot
                    objectName: "buyersBarSlot"
                    x: 24
                    // As wide as the bar asks, never past the products: with more buyers than
                    // that holds, the bar scrolls them.
                    width: item ? Math.min(item.implicitWidth, productArea.width - 2 * x) : 0
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 16
                    sourceComponent: root.buyersBar
                }
            }
        }

        ResizableWidget {
            objectName: "cartPanelArea"
            Layout.fillHeight: true
            initialWidth: 470
            minWidth: 300
            maxWidth: 700
            storageKey: "resizable_widget_width"

            Rectangle {
                anchors.fill: parent
                anchors.margins: 8
                anchors.leftMargin: 4
                radius: 16
                color: root.palette_.card
                border.color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.3)
                border.width: 1
                clip: true

                Loader {
                    anchors.fill: parent
                    anchors.margins: 1
                    sourceComponent: root.cartPanel
                }
            }
        }
    }

}
