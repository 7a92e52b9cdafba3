import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import "qrc:/presentation/settings"

// A selected entry does nothing when tapped: reading the same list again takes a page change.
AbstractButton {
    id: entry
    property bool dark: false
    property string iconName: ""
    property string label: ""
    property bool selected: false
    signal tapped()
    width: parent ? parent.width : 200
    implicitHeight: 44
    hoverEnabled: true
    // A screen reader names the entry by its text and says which one is selected. Not
    // checkable, so a tap does not flip it, the list does. When a reader connects, the button
    // writes its own checkable (false) over the declared one: kept true.
    Accessible.name: label
    Accessible.checkable: true
    Accessible.onCheckableChanged: Accessible.checkable = true
    Accessible.checked: selected
    checked: selected
    background: Rectangle {
        radius: 8
        color: entry.selected ? entry.Material.primary : WidgetPalette.card(entry.dark)
    }
    contentItem: Row {
        spacing: 10
        leftPadding: 12
        SettingsIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            name: entry.iconName
            color: entry.selected ? "#FFFFFF" : entry.Material.foreground
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: entry.width - 52
            text: entry.label
            elide: Text.ElideRight
            font.pixelSize: 13
            color: entry.selected ? "#FFFFFF" : entry.Material.foreground
        }
    }
    onClicked: if (!entry.selected) entry.tapped()
}
