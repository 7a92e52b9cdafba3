import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A button's label with an optional icon, or a small spinner in its place while busy. With
// `iconBusy` the spinner takes the icon's place only and the label stays.
Item {
    id: root
    property string text: ""
    property string icon: ""
    property bool busy: false
    property bool iconBusy: false
    property color color: "#FFFFFF"
    property int fontSize: 14

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(row.implicitHeight, 20)

    Row {
        id: row
        anchors.centerIn: parent
        visible: !root.busy
        spacing: 8
        ClientIcon {
            objectName: "buttonIcon"
            visible: root.icon !== "" && !root.iconBusy
            name: root.icon
            width: 18
            height: 18
            color: root.color
            anchors.verticalCenter: parent.verticalCenter
        }
        BusyIndicator {
            objectName: "iconSpinner"
            visible: root.iconBusy
            running: visible
            width: 18
            height: 18
            padding: 0
            anchors.verticalCenter: parent.verticalCenter
            Material.accent: root.color
        }
        Label {
            text: root.text
            color: root.color
            font.pixelSize: root.fontSize
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    BusyIndicator {
        objectName: "buttonSpinner"
        anchors.centerIn: parent
        visible: root.busy
        running: root.busy
        width: 22
        height: 22
        padding: 0
        Material.accent: root.color
    }
}
