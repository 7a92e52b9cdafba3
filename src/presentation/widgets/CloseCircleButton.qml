import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// The round green button that closes a full-window page (the settings, the order history, the
// sessions): a white × on the theme's primary colour, which reads on either theme.
AbstractButton {
    id: button
    // 36 on a compact header, else 40.
    property bool compact: false

    text: S.close
    width: compact ? 36 : 40
    height: width
    hoverEnabled: true
    background: Rectangle {
        radius: width / 2
        color: button.hovered ? Qt.darker(button.Material.primary, 1.1) : button.Material.primary
    }
    contentItem: Item {
        SvgGenImage {
            anchors.centerIn: parent
            width: button.compact ? 18 : 20
            height: width
            path: "close"
            color: "#FFFFFF"
        }
    }
}
