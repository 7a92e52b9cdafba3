import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// A tab of the cart panel; its dot marks a history that holds invalidated orders.
TabButton {
    id: tab
    Accessible.name: text
    property bool dot: false
    font.pixelSize: 14
    font.bold: checked
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Label {
                text: tab.text
                font: tab.font
                color: tab.checked ? WidgetPalette.accentText(tab.Material.theme === Material.Dark)
                                   : WidgetPalette.secondaryText(tab.Material.theme === Material.Dark)
            }
            Rectangle {
                objectName: "invalidOrdersDot"
                visible: tab.dot
                width: 8
                height: 8
                radius: 4
                color: "#FFC107"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
