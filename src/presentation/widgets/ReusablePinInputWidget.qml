import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// The layout every PIN screen shares: title, optional staff card, the screen's PIN field, a
// number pad and the screen's own controls below. The keys never change the PIN themselves.
// While the pad or one of its keys holds the keyboard (a key tapped takes it), the keyboard's
// digits and Backspace work as the pad's keys, and Enter stops here.
Rectangle {
    id: root

    property string title: ""
    // A staff member with a fullName, or null.
    property var staffMember: null
    property bool showStaffCard: false
    // Builds the PIN field; the screen binds it to its own state holder.
    property Component pinField: null
    property real padWidth: 340
    property Component underPad: null
    // A line under the pad for a refused PIN. A screen that gives it keeps the line's room while
    // it is empty, so that the pad does not move when the message comes and goes.
    property bool hasErrorLine: false
    property string errorText: ""
    // Appended at the very end.
    default property alias extraControls: extras.data
    property color backgroundColor: WidgetPalette.scaffold(dark)
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool staffCardShown: showStaffCard && staffMember !== null
                                           && staffMember !== undefined

    signal numberPressed(string digit)
    signal clearPressed()
    signal backspacePressed()

    color: backgroundColor
    implicitWidth: column.implicitWidth

    Keys.onPressed: (event) => {
        if (event.key >= Qt.Key_0 && event.key <= Qt.Key_9)
            root.numberPressed(String(event.key - Qt.Key_0))
        else if (event.key === Qt.Key_Backspace)
            root.backspacePressed()
        else if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        event.accepted = true
    }
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        width: root.padWidth

        Label {
            objectName: "pinTitle"
            visible: root.title !== ""
            width: root.padWidth
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.title
            font.pixelSize: 20
            font.bold: true
            color: WidgetPalette.onSurface(root.dark)
        }
        Item { visible: root.title !== ""; width: 1; height: 16 }

        Rectangle {
            objectName: "staffCard"
            visible: root.staffCardShown
            width: root.padWidth
            height: staffRow.implicitHeight + 20
            radius: 12
            color: WidgetPalette.card(root.dark)
            Row {
                id: staffRow
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                SvgGenImage {
                    path: "person"
                    width: 24
                    height: 24
                    color: WidgetPalette.onSurface(root.dark)
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    text: root.staffCardShown ? (root.staffMember.fullName || "") : ""
                    font.pixelSize: 16
                    color: WidgetPalette.onSurface(root.dark)
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        Item { visible: root.staffCardShown; width: 1; height: 16 }

        Loader {
            anchors.horizontalCenter: parent.horizontalCenter
            sourceComponent: root.pinField
        }
        Item { width: 1; height: 24 }

        Grid {
            id: pad
            objectName: "numberPad"
            columns: 3
            spacing: 0
            Repeater {
                model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "backspace", "0", "clear"]
                delegate: Item {
                    id: slot
                    required property string modelData
                    width: root.padWidth / 3
                    height: width / 2
                    AbstractButton {
                        id: key
                        objectName: "pinKey_" + slot.modelData
                        anchors.fill: parent
                        anchors.margins: 2
                        hoverEnabled: true
                        // A tap leaves the keyboard with the PIN: the digits typed next go to it,
                        // and a Return presses no key tapped before. Tab still reaches each key.
                        focusPolicy: Qt.TabFocus
                        Accessible.name: slot.modelData === "backspace" ? S.deleteLastDigit
                                       : slot.modelData === "clear" ? S.clear : slot.modelData
                        onClicked: {
                            if (slot.modelData === "backspace") root.backspacePressed()
                            else if (slot.modelData === "clear") root.clearPressed()
                            else root.numberPressed(slot.modelData)
                        }
                        background: Rectangle {
                            radius: 8
                            color: WidgetPalette.card(root.dark)
                            border.width: 1
                            border.color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.2)
                            layer.enabled: Effects.drawn
                            layer.effect: ElevationShadow { elevation: 1 }
                            Rectangle {
                                anchors.fill: parent
                                radius: 8
                                color: root.Material.primary
                                opacity: key.pressed ? 0.16 : key.hovered ? 0.06 : 0
                            }
                        }
                        contentItem: Item {
                            Label {
                                anchors.centerIn: parent
                                visible: slot.modelData.length === 1
                                text: slot.modelData
                                font.pixelSize: 22
                                color: WidgetPalette.onSurface(root.dark)
                            }
                            SvgGenImage {
                                anchors.centerIn: parent
                                visible: slot.modelData.length > 1
                                width: 24
                                height: 24
                                path: slot.modelData === "backspace" ? "backspace" : "clear"
                                color: WidgetPalette.onSurface(root.dark)
                            }
                        }
                    }
                }
            }
        }

        Label {
            objectName: "pinError"
            visible: root.hasErrorLine
            width: root.padWidth
            topPadding: 8
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            // A space holds one line's height while there is no message.
            text: root.errorText !== "" ? root.errorText : " "
            font.pixelSize: 14
            font.weight: Font.Medium
            color: WidgetPalette.readable(WidgetPalette.red, root.dark)
            Accessible.ignored: root.errorText === ""
        }
        Item { visible: root.underPad !== null; width: 1; height: 16 }
        Loader {
            width: root.padWidth
            active: root.underPad !== null
            sourceComponent: root.underPad
        }
        Column {
            id: extras
            width: root.padWidth
        }
    }
}
