import QtQuick
import QtQuick.Controls
import Kelvu.Messages

// The narrow layout's terminal page body: the information card inside a titled card. The page's
// bar already reads "Selected Terminal", so the card is headed by what it holds.
Flickable {
    id: root
    property bool isDesktop: false
    readonly property real inset: isDesktop ? 32 : 16
    contentHeight: card.height + 2 * inset
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    ModernCard {
        id: card
        x: root.inset
        y: root.inset
        width: root.width - 2 * root.inset
        title: S.terminalConfigurationAndInformation
        icon: "computer"
        isDesktop: root.isDesktop
        TerminalInfoWidget {
            width: parent.width
            showTitle: false
        }
    }
}
