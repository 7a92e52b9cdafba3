import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets

// The header of a block of the printer settings: an icon in a tinted square, a title and a
// subtitle, and an optional control at the right end.
RowLayout {
    id: root
    property string icon: ""
    property string title: ""
    property string subtitle: ""
    property bool wide: true
    default property alias trailing: trailingHolder.data
    readonly property bool dark: Material.theme === Material.Dark

    spacing: wide ? 16 : 12

    Rectangle {
        Layout.preferredWidth: root.wide ? 48 : 40
        Layout.preferredHeight: Layout.preferredWidth
        Layout.alignment: Qt.AlignVCenter
        radius: 12
        color: WidgetPalette.withAlpha(Material.primary, 0.12)
        PanelIcon {
            anchors.centerIn: parent
            width: root.wide ? 26 : 22
            height: width
            name: root.icon
            color: WidgetPalette.accentText(Material.theme === Material.Dark)
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        spacing: 2
        Label {
            Layout.fillWidth: true
            text: root.title
            font.pixelSize: root.wide ? 18 : 16
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            maximumLineCount: 2
            color: WidgetPalette.onSurface(root.dark)
        }
        Label {
            Layout.fillWidth: true
            visible: text !== ""
            text: root.subtitle
            font.pixelSize: root.wide ? 14 : 13
            wrapMode: Text.Wrap
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        }
    }
    Item {
        id: trailingHolder
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
        visible: children.length > 0
    }
}
