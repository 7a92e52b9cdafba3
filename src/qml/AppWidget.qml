import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import "qrc:/presentation/router"

// The root view: the application window in the current theme and language, showing the router.
ApplicationWindow {
    id: window
    title: "Kelvu"
    width: 1280
    height: 800
    visible: true

    readonly property var palette_: app.theme.theme

    locale: Qt.locale(app.theme.locale)
    font.family: palette_.fontFamily
    color: palette_.scaffoldBackground
    Behavior on color { ColorAnimation { duration: 200 } }

    Material.theme: app.theme.isDarkTheme ? Material.Dark : Material.Light
    Material.primary: palette_.primary
    Material.accent: palette_.primary
    Material.background: palette_.scaffoldBackground
    Material.foreground: palette_.onBackground

    RouterView {
        objectName: "rootRouterView"
        anchors.fill: parent
        router: app.router.root
    }
}
