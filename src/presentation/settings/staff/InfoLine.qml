import QtQuick
import QtQuick.Controls
import Kelvu.Widgets
import ".."

// A detail of the staff member after its icon, or what stands for it when there is none.
Row {
    id: line
    property bool dark: false
    property string icon: ""
    property string value: ""
    property string missing: ""
    width: parent.width
    spacing: 8
    SettingsIcon {
        width: 16
        height: 16
        anchors.verticalCenter: parent.verticalCenter
        name: line.icon
        color: WidgetPalette.secondaryIcon(line.dark)
    }
    Label {
        width: line.width - 24
        text: line.value !== "" ? line.value : line.missing
        elide: Text.ElideRight
        font.pixelSize: 13
        color: line.value !== "" ? WidgetPalette.onSurface(line.dark)
                                 : WidgetPalette.secondaryText(line.dark)
    }
}
