import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// A question laid over a part of the cart in the surface colour at 90 %: an optional icon, the
// message and two equal buttons, No in blue-grey and Yes in red.
Rectangle {
    id: cover
    property string message: ""
    property string icon: ""
    property real iconSize: 80
    property real buttonWidth: 110
    property real buttonHeight: 38
    readonly property bool dark: Material.theme === Material.Dark

    signal yes()
    signal no()

    // The keyboard goes to No: a key meant for what lies beneath answers nothing dangerous.
    function focusNo() { noButton.forceActiveFocus() }

    color: WidgetPalette.withAlpha(WidgetPalette.surface(dark), 0.9)

    // What lies underneath takes no input meanwhile.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 24
        spacing: 10

        SvgGenImage {
            visible: cover.icon !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            width: cover.iconSize
            height: cover.iconSize
            path: cover.icon
            color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: cover.message
            font.pixelSize: 16
            font.bold: true
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            CustomFilledButton {
                id: noButton
                objectName: "coverNo"
                width: cover.buttonWidth
                height: cover.buttonHeight
                backgroundColor: WidgetPalette.blueGreyFill
                pressAction: function() { cover.no() }
                Label { text: S.no; color: "#FFFFFF"; font.bold: true }
            }
            CustomFilledButton {
                objectName: "coverYes"
                width: cover.buttonWidth
                height: cover.buttonHeight
                backgroundColor: WidgetPalette.redFill
                pressAction: function() { cover.yes() }
                Label { text: S.yes; color: "#FFFFFF"; font.bold: true }
            }
        }
    }
}
