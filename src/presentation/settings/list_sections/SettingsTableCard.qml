import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// A rounded card with a header row and a list of rows that scrolls inside it. The rows are
// built as they scroll into view.
Rectangle {
    id: root
    property alias model: list.model
    property alias delegate: list.delegate
    property alias list: list
    // The header row's cells.
    default property alias headerCells: headerRow.data
    property real headerPadding: 16
    readonly property bool dark: Material.theme === Material.Dark
    // The height that shows every row without scrolling.
    readonly property real contentFitHeight: header.height + list.contentHeight + 2

    radius: 12
    color: WidgetPalette.card(dark)
    border.width: 1
    border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)
    clip: true

    Rectangle {
        id: header
        width: parent.width
        height: 44
        radius: root.radius
        // Opaque: the square lower corners lie over the rounded part.
        color: Qt.tint(WidgetPalette.card(root.dark),
                       WidgetPalette.withAlpha(root.Material.primary, root.dark ? 0.14 : 0.06))
        // Square lower corners under the rounded card's top.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: root.radius
            color: parent.color
        }
        Row {
            id: headerRow
            x: root.headerPadding
            width: parent.width - 2 * root.headerPadding
            height: parent.height
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.5)
        }
    }

    ListView {
        id: list
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 1
        anchors.topMargin: 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
    }
}
