import QtQuick
import QtQuick.Controls
import "qrc:/presentation/settings/clients"
import "qrc:/presentation/client"

// Hosts the customer settings pages as the settings screens do: the desktop page from 800
// wide, the mobile one below, each filling the page as a section fills its place.
Page {
    id: page
    property var route
    objectName: "page_SettingsRoute"
    readonly property bool narrow: width < 800
    background: Rectangle { color: app.theme.theme.scaffoldBackground }
    ClientListDialogHost {}

    Loader {
        anchors.fill: parent
        sourceComponent: page.narrow ? mobile : desktop
    }
    Component {
        id: desktop
        ClientsSettingsWidget {}
    }
    Component {
        id: mobile
        ClientsSettingsMobileWidget {}
    }
}
