import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// One language of the sign-in pages' language row: bold, in the primary colour when selected.
AbstractButton {
    id: control
    property bool selected: false
    property var tapAction: null

    readonly property var palette_: app.theme.theme
    padding: 8
    hoverEnabled: true
    // Heard as one of the languages, the chosen one checked. Not checkable, so a press does not
    // flip it; when a reader connects, the button writes its own checkable (false) over the
    // declared one: kept true.
    Accessible.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.onCheckableChanged: Accessible.checkable = true
    checked: selected
    onClicked: if (typeof tapAction === "function") tapAction()

    contentItem: Label {
        text: control.text
        font.pixelSize: 14
        font.bold: true
        color: control.selected ? WidgetPalette.accentText(control.palette_.dark) : control.palette_.onSurface
        horizontalAlignment: Text.AlignHCenter
    }
    background: Rectangle {
        radius: 8
        color: control.palette_.onSurface
        opacity: control.pressed ? 0.12 : (control.hovered ? 0.05 : 0)
    }
}
