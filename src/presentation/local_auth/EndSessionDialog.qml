import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// Asks whether the session cashier's session ends. Drawn inside the lock itself, so that it
// takes its keys and clicks there; a tap outside the card closes it.
Item {
    id: root
    property string cashierName: ""
    signal confirmed()

    visible: shown
    property bool shown: false
    readonly property bool dark: Material.theme === Material.Dark
    readonly property string language: String(app.theme.locale).split(/[_-]/)[0]

    function open() { shown = true; card.forceActiveFocus() }
    function close() { shown = false }

    // Fixed sentences, one per interface language.
    function sentence(name) {
        if (language === "uz") return "Haqiqatan ham " + name + " seansini tugatmoqchimisiz?"
        if (language === "ru") return "Вы уверены, что хотите завершить сессию " + name + "?"
        return "Are you sure you want to end " + name + "'s session?"
    }

    Rectangle {
        anchors.fill: parent
        color: WidgetPalette.scrim(root.dark)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onClicked: root.close()
        }
    }

    Rectangle {
        id: card
        objectName: "endSessionDialog"
        focus: true
        Keys.onEscapePressed: root.close()
        anchors.centerIn: parent
        width: Math.min(root.width >= 800 ? 480 : 360, root.width - 32)
        height: body.implicitHeight + 48
        radius: 16
        color: WidgetPalette.card(root.dark)
        layer.enabled: Effects.drawn
        layer.effect: ElevationShadow { elevation: 6 }
        // Clicks on the card stay on it.
        MouseArea { anchors.fill: parent }

        Column {
            id: body
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 56
                height: 56
                radius: 28
                color: WidgetPalette.withAlpha(WidgetPalette.red, 0.12)
                SvgGenImage {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    path: "logout"
                    color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
                }
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: S.endThisSession
                font.pixelSize: 20
                font.bold: true
                color: WidgetPalette.onSurface(root.dark)
            }
            Label {
                objectName: "endSessionSentence"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.sentence(root.cashierName)
                font.pixelSize: 15
                color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.75)
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                CustomOutlinedButton {
                    objectName: "endSessionCancel"
                    width: 120
                    height: 44
                    foregroundColor: WidgetPalette.onSurface(root.dark)
                    borderSideColor: WidgetPalette.withAlpha(WidgetPalette.grey, 0.6)
                    borderSideWidth: 1
                    pressAction: function() { root.close() }
                    Label { text: S.cancel; font.pixelSize: 14; font.weight: Font.Medium }
                }
                CustomFilledButton {
                    objectName: "endSessionYes"
                    width: 120
                    height: 44
                    backgroundColor: WidgetPalette.redFill
                    pressAction: function() {
                        root.close()
                        root.confirmed()
                    }
                    Label { text: S.yes; color: "#FFFFFF"; font.pixelSize: 14; font.weight: Font.Medium }
                }
            }
        }
    }
}
