import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// What the three buttons share: a child centred on a rounded fill, disabled without an action.
AbstractButton {
    id: control

    // The content: a text, a row or an icon.
    default property alias content: holder.data
    // The action; without one the button is disabled.
    property var pressAction: null
    property color fillColor: "transparent"
    property color disabledFillColor: "transparent"
    property color borderColor: "transparent"
    property real borderWidth: 0
    property real radius: 8
    property real elevation: 0
    // What a hover or a press lays over the fill, faintly.
    property color stateLayerColor: Material.foreground

    // A button that stands for one of several choices (a buyer of the till, say) tells a
    // reader whether it is the one chosen: its `checked`. Not checkable, so a press does not
    // flip it, its owner decides; when a reader connects, the button writes its own checkable
    // (false) over the declared one: kept true.
    property bool choice: false
    Accessible.checkable: choice
    Accessible.onCheckableChanged: if (choice && !Accessible.checkable) Accessible.checkable = true

    enabled: typeof pressAction === "function"
    // A screen reader names the button by its text, or else by the text of its content; an icon
    // button sets `text` to what it does (the text is not drawn).
    Accessible.role: Accessible.Button
    Accessible.name: text !== "" ? text : contentText(holder)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    font.pixelSize: 14
    onClicked: if (typeof pressAction === "function") pressAction()

    function contentText(item) {
        if (!item || item.visible === false) return ""
        if (typeof item.text === "string" && item.text !== "") return item.text
        const children = item.children || []
        for (let i = 0; i < children.length; ++i) {
            const found = contentText(children[i])
            if (found !== "") return found
        }
        return ""
    }

    // The extent of the visible items: each one's implicit size where it has one, else its size.
    function contentExtent(items, horizontal) {
        let extent = 0
        for (let i = 0; i < items.length; ++i) {
            const item = items[i]
            if (!item.visible) continue
            const own = horizontal ? item.implicitWidth : item.implicitHeight
            const size = own > 0 ? own : (horizontal ? item.width : item.height)
            extent = Math.max(extent, size)
        }
        return extent
    }

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    contentItem: Item {
        implicitWidth: holder.implicitWidth
        implicitHeight: holder.implicitHeight
        opacity: control.enabled ? 1 : 0.38
        Item {
            id: holder
            anchors.centerIn: parent
            // From the content's own implicit size: a content sized after the button (a label
            // as wide as the button, say) would otherwise size the button after itself.
            implicitWidth: control.contentExtent(children, true)
            implicitHeight: control.contentExtent(children, false)
            width: implicitWidth
            height: implicitHeight
        }
    }

    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 36
        radius: control.radius
        color: control.enabled ? control.fillColor : control.disabledFillColor
        border.color: control.borderColor
        border.width: control.borderWidth
        layer.enabled: Effects.drawn && control.enabled && control.elevation > 0
        layer.effect: ElevationShadow { elevation: control.elevation }

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.stateLayerColor
            opacity: control.pressed ? 0.16 : (control.hovered || control.visualFocus ? 0.08 : 0)
            Behavior on opacity { NumberAnimation { duration: 100 } }
        }
    }
}
