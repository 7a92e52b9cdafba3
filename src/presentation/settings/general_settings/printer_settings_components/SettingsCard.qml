import QtQuick
import QtQuick.Controls.Material
import Kelvu.Widgets

// The framed card that every block of the printer settings sits on.
Rectangle {
    id: card
    property real padding: 20
    default property alias content: inner.data
    readonly property bool dark: Material.theme === Material.Dark
    implicitHeight: inner.childrenRect.height + 2 * padding
    radius: 12
    color: WidgetPalette.card(dark)
    border.width: 0.5
    border.color: dark ? Qt.rgba(1, 1, 1, 0.18) : Qt.rgba(0, 0, 0, 0.12)
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: card.padding
    }
}
