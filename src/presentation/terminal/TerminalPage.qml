import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Terminal

// The sales screen: the desktop layout from a window 950 wide, the mobile one below. Both show
// the same nested pages (categories, a category's products) and the same search text.
Page {
    id: page
    property var route
    objectName: "page_TerminalRoute"
    readonly property var palette_: app.theme.theme
    readonly property real windowWidth: page.Window.window ? page.Window.window.width : page.width
    readonly property bool desktop: windowWidth >= 950
    // The cart panel and the buyers bar, for both layouts; the panel shows a plain placeholder
    // while none is given.
    property Component cartPanel: null
    property Component buyersBar: null
    background: Rectangle { color: page.palette_.scaffoldBackground }

    TerminalPageModel {
        id: pageModel
        appWidget: app
        onNotice: function(kind, message) {
            if (kind === "error")
                CustomNotification.showError(page, message)
            else if (kind === "warning")
                CustomNotification.showWarning(page, message)
            else
                CustomNotification.showSuccess(page, message)
        }
    }

    Loader {
        id: layout
        objectName: "terminalLayout"
        anchors.fill: parent
        sourceComponent: page.desktop ? desktopLayout : mobileLayout
    }

    Component {
        id: desktopLayout
        TerminalPageDesktop {
            terminal: pageModel
            childRouter: page.route ? page.route.childRouter : null
            cartPanel: page.cartPanel
            buyersBar: page.buyersBar
        }
    }
    Component {
        id: mobileLayout
        TerminalPageMobile {
            terminal: pageModel
            childRouter: page.route ? page.route.childRouter : null
            cartPanel: page.cartPanel
        }
    }

    // After the first frame.
    Component.onCompleted: Qt.callLater(pageModel.start)
}
