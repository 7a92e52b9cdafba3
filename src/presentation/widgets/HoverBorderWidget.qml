import QtQuick
import QtQuick.Controls.Material
import Kelvu.Widgets

// A tile frame that lights up under the mouse, unless disabled.
Rectangle {
    id: root
    default property alias content: holder.data
    property bool disabled: false
    property bool hovered: false
    readonly property bool dark: Material.theme === Material.Dark

    activeFocusOnTab: true
    radius: 12
    color: WidgetPalette.card(dark)
    border.width: hovered ? 3 : 1
    border.color: hovered ? Material.primary : WidgetPalette.withAlpha(WidgetPalette.grey, 0.3)
    Behavior on border.width { NumberAnimation { duration: 200 } }
    Behavior on border.color { ColorAnimation { duration: 200 } }

    onActiveFocusChanged: hovered = activeFocus

    HoverHandler {
        id: hover
        onHoveredChanged: {
            if (hovered) {
                if (root.disabled) return
                root.hovered = true
                // A text field that had the focus lets it go.
                const focused = root.Window.activeFocusItem
                if (focused && focused !== root) focused.focus = false
            } else {
                root.hovered = false
            }
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
