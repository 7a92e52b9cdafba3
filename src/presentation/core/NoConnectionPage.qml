import QtQuick
import QtQuick.Controls
import "qrc:/presentation/router"

// The working area of a signed-in terminal. A failed synchronisation does not cover it: the
// root view tells it in a notice, and the till goes on selling while the next pass sends what
// waits.
Page {
    id: page
    property var route
    objectName: "page_NoConnectionRoute"
    background: null

    RouterView {
        id: content
        anchors.fill: parent
        router: page.route ? page.route.childRouter : null
    }
}
