import QtQuick
import QtQuick.Controls

// The wide layout's terminal section: the information card alone in a scrolling list.
Flickable {
    id: root
    property bool compact: false
    readonly property real inset: compact ? 16 : 24
    contentHeight: card.height + 2 * inset
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    TerminalInfoWidget {
        id: card
        x: root.inset
        y: root.inset
        width: root.width - 2 * root.inset
    }
}
