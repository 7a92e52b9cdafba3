import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// Windows under 800 wide: the name in the bar with the delete action, the tabs below it.
Page {
    id: layout
    property var page
    objectName: "clientDetailsMobileLayout"
    background: null

    header: Column {
        ClientDetailsAppBar {
            width: parent.width
            title: layout.page.bloc.client.fullName || ""
            ToolButton {
                id: deleteAction
                objectName: "mobileDeleteButton"
                Accessible.name: S.deleteClient
                width: 48
                height: 48
                padding: 12
                enabled: !layout.page.bloc.isDeleting
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.text: S.deleteClient
                onClicked: layout.page.confirmDelete()
                contentItem: Item {
                    ClientIcon {
                        anchors.fill: parent
                        visible: !layout.page.bloc.isDeleting
                        name: "delete"
                        color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
                    }
                    BusyIndicator {
                        objectName: "deleteSpinner"
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        padding: 0
                        visible: layout.page.bloc.isDeleting
                        running: visible
                        Material.accent: app.theme.theme.onSurface
                    }
                }
            }
        }
        ClientDetailsTabBar {
            width: parent.width
            isMobile: true
            isDesktop: false
            chosen: layout.page.currentTab
            onTabChosen: (index) => layout.page.currentTab = index
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        RefusedClientBox {
            Layout.fillWidth: true
            clientId: layout.page.clientId
        }
        ClientDetailsTabViews {
            Layout.fillWidth: true
            Layout.fillHeight: true
            page: layout.page
        }
    }
}
