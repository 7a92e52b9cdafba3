import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// A 36 by 36 outlined square with one icon; fainter and inert while disabled.
AbstractButton {
    id: control
    property string iconName: ""
    property string tooltip: ""
    readonly property bool dark: Material.theme === Material.Dark

    width: 36
    height: 36
    hoverEnabled: true
    Accessible.name: tooltip
    ToolTip.visible: hovered && tooltip !== ""
    ToolTip.text: tooltip
    ToolTip.delay: 500

    background: Rectangle {
        radius: 8
        color: control.hovered && control.enabled
               ? WidgetPalette.withAlpha(control.Material.primary, 0.08) : "transparent"
        border.width: 1
        border.color: WidgetPalette.withAlpha(WidgetPalette.grey, control.enabled ? 0.5 : 0.2)
    }
    contentItem: Item {
        SvgGenImage {
            anchors.centerIn: parent
            width: 18
            height: 18
            path: control.iconName
            color: WidgetPalette.onSurface(control.dark)
            opacity: control.enabled ? 1 : 0.3
        }
    }
}
