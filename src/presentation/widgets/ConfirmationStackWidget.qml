import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// A panel with a yes-or-no question laid over it while the controller's flag is set. The
// layer never hides itself: the screen's confirm and cancel handlers decide.
Item {
    id: root

    // The panel underneath.
    default property alias content: panel.data
    property ConfirmationController controller: null
    property string message: ""
    // An SVG shown above the question.
    property string icon: "assets/icons/cart_refund.svg"
    property string yesText: S.yes
    property string noText: S.no
    readonly property bool layerShown: controller !== null && controller.visible
    readonly property bool dark: Material.theme === Material.Dark

    signal confirmed()
    signal cancelled()

    // While the question is open the panel beneath takes nothing: no tap, key, focus or press
    // of a screen reader.
    Item {
        id: panel
        anchors.fill: parent
        enabled: !root.layerShown
    }

    Rectangle {
        id: layer
        objectName: "confirmationLayer"
        anchors.fill: parent
        visible: root.layerShown
        color: WidgetPalette.withAlpha(WidgetPalette.surface(root.dark), 0.9)

        // The panel underneath takes no input while the question is open.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }

        Column {
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 8

            SvgGenImage {
                anchors.horizontalCenter: parent.horizontalCenter
                height: 80
                width: valid ? implicitWidth * 80 / Math.max(1, implicitHeight) : 80
                path: root.icon
                color: WidgetPalette.onSurface(root.dark)
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.message
                font.pixelSize: 16
                color: WidgetPalette.onSurface(root.dark)
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                CustomFilledButton {
                    objectName: "confirmationNo"
                    width: 100
                    height: 34
                    backgroundColor: WidgetPalette.blueGreyFill
                    pressAction: function() { root.cancelled() }
                    Label { text: root.noText; color: "#FFFFFF" }
                }
                CustomFilledButton {
                    objectName: "confirmationYes"
                    width: 100
                    height: 34
                    backgroundColor: WidgetPalette.redFill
                    pressAction: function() { root.confirmed() }
                    Label { text: root.yesText; color: "#FFFFFF" }
                }
            }
        }
    }
}
