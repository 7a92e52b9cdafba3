import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// A card-coloured button of the search bar: one icon, as tall as the search field and 10 wider,
// with a tooltip that names its keys.
ButtonBase {
    id: control
    property real buttonHeight: 0
    property string iconName: ""
    property string tip: ""
    property string tipKeys: ""
    readonly property var palette_: app.theme.theme
    implicitWidth: buttonHeight > 0 ? buttonHeight + 10 : 0
    implicitHeight: buttonHeight
    visible: buttonHeight > 0
    focusPolicy: Qt.NoFocus
    radius: 12
    fillColor: palette_.card
    borderColor: WidgetPalette.withAlpha(WidgetPalette.grey, 0.3)
    borderWidth: 1
    Material.foreground: palette_.onSurface
    text: tip

    SvgGenImage {
        width: 22
        height: 22
        path: ":/presentation/terminal/icons/" + control.iconName + ".svg"
        color: control.palette_.onSurface
    }

    ToolTip {
        visible: control.hovered
        delay: 500
        timeout: 2000
        contentItem: Row {
            Label {
                text: control.tip
                color: control.palette_.surface
                font.pixelSize: 13
            }
            Label {
                text: control.tipKeys
                color: control.palette_.surface
                opacity: 0.5
                font.pixelSize: 10
                anchors.baseline: parent.children[0].baseline
            }
        }
        background: Rectangle {
            radius: 6
            color: control.palette_.onSurface
            opacity: 0.9
        }
    }
}
