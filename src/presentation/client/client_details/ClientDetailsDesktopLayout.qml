import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets

// Windows from 800 wide: the header, then one card with the tabs and their views.
Item {
    id: layout
    property var page
    readonly property bool isDesktop: page.isDesktop
    readonly property bool dark: Material.theme === Material.Dark
    objectName: "clientDetailsDesktopLayout"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: layout.isDesktop ? 24 : 16
        spacing: layout.isDesktop ? 20 : 14

        ClientDetailsDesktopHeader {
            Layout.fillWidth: true
            page: layout.page
            isDesktop: layout.isDesktop
        }
        RefusedClientBox {
            Layout.fillWidth: true
            clientId: layout.page.clientId
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 16
            color: WidgetPalette.card(layout.dark)
            border.width: 1
            border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)
            clip: true

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 1
                spacing: 0
                ClientDetailsTabBar {
                    id: tabs
                    Layout.fillWidth: true
                    isDesktop: layout.isDesktop
                    chosen: layout.page.currentTab
                    onTabChosen: (index) => layout.page.currentTab = index
                }
                ClientDetailsTabViews {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.margins: layout.isDesktop ? 24 : 16
                    page: layout.page
                }
            }
        }
    }
}
