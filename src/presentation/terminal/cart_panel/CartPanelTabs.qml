import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages

// The cart and the order history, one tab each; the cart tab is in front at first.
Item {
    id: tabs
    required property var panel
    property alias currentIndex: bar.currentIndex
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var history: panel.orderHistoryBloc

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: bar
            objectName: "cartPanelTabBar"
            Layout.fillWidth: true
            background: Rectangle { color: "transparent" }

            PanelTab {
                objectName: "cartTab"
                text: S.cart
            }
            PanelTab {
                objectName: "orderHistoryTab"
                text: tabs.history && tabs.history.loaded
                      ? S.orderHistory + " (" + tabs.history.count + ")" : S.orderHistory
                dot: tabs.history !== null && tabs.history.loaded && tabs.history.hasInvalidatedOrders
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.5)
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: bar.currentIndex
            CartItemsList {
                panel: tabs.panel
            }
            OrderHistoryList {
                panel: tabs.panel
            }
        }
    }
}
