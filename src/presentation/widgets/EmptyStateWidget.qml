import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// What a list shows when it has nothing to show. Its words are dimmed as the theme dims what is
// not the point of a screen, but read at 4.5:1.
Item {
    id: root
    // An icon path for SvgGenImage ("assets/icons/cart.svg" or a control icon name).
    property string icon: "assets/icons/data.svg"
    property string title: ""
    property string subtitle: ""
    property string actionLabel: ""
    property var pressAction: null
    readonly property bool hasAction: typeof pressAction === "function"
    readonly property bool dark: Material.theme === Material.Dark

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(root.width > 0 ? root.width : 400, 400)

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64 + 2 * 24
            height: width
            radius: width / 2
            color: WidgetPalette.withAlpha(root.Material.primary, 0.1)
            SvgGenImage {
                anchors.centerIn: parent
                width: 64
                height: 64
                path: root.icon
                color: WidgetPalette.accentText(Material.theme === Material.Dark)
            }
        }
        Item { width: 1; height: 16 }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.title
            font.pixelSize: 16
            font.bold: true
            color: WidgetPalette.secondaryText(root.dark)
        }
        Item { width: 1; height: 8 }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.subtitle
            font.pixelSize: 14
            color: WidgetPalette.secondaryText(root.dark)
        }
        Item { visible: root.hasAction; width: 1; height: 24 }
        CustomOutlinedButton {
            objectName: "emptyStateAction"
            visible: root.hasAction
            anchors.horizontalCenter: parent.horizontalCenter
            pressAction: root.pressAction
            borderSideColor: root.Material.primary
            borderSideWidth: 1
            height: 40
            leftPadding: 16
            rightPadding: 16
            Row {
                spacing: 8
                SvgGenImage {
                    path: "add"
                    width: 18
                    height: 18
                    color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    text: root.actionLabel
                    color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
