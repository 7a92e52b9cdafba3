import QtQuick
import QtQuick.Controls
import Kelvu.Widgets

// A page for any route that shows an element shared with every other such page, so that each
// animated change between two of them flies it.
Page {
    id: page
    property var route
    objectName: "page_" + (route ? route.name : "")
    Rectangle {
        objectName: "probeMark"
        SharedElement.tag: "probe-mark"
        x: 40 + (page.route ? page.route.name.length * 7 : 0)
        y: 40
        width: 48
        height: 48
        color: "steelblue"
    }
}
