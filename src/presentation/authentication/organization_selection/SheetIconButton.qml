import QtQuick
import QtQuick.Controls
import Kelvu.Widgets

// A button of the sheet's header that shows only its icon.
ToolButton {
    id: button
    property string icon_: ""
    width: 44
    height: 44
    padding: 0
    contentItem: Item {
        SvgGenImage {
            anchors.centerIn: parent
            path: button.icon_
            color: app.theme.theme.onSurface
            width: 22
            height: 22
        }
    }
}
