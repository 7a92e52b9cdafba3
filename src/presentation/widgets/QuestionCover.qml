import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// A yes-or-no question laid over a panel, or a part of it, in the surface colour at 90 %: with
// an icon, the question card every dialog shows (No quiet, Yes red); without one, for a single
// row, the question and the same two answers alone.
Rectangle {
    id: cover
    property string message: ""
    property string icon: ""
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool card: icon !== ""
    property string yesText: S.yes
    property string noText: S.no
    property string yesObjectName: "coverYes"
    property string noObjectName: "coverNo"

    signal yes()
    signal no()

    color: WidgetPalette.withAlpha(WidgetPalette.surface(dark), 0.9)

    // What lies underneath takes no input meanwhile, from a screen reader neither.
    ModalLayer.active: visible
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        visible: cover.card
        anchors.centerIn: parent
        width: Math.min(360, cover.width - 32)
        height: question.implicitHeight + 48
        radius: 16
        color: WidgetPalette.card(cover.dark)
        border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
        border.width: 0.5
        layer.enabled: Effects.drawn
        layer.effect: ElevationShadow { elevation: 6 }
        QuestionCard {
            id: question
            x: 24
            y: 24
            width: parent.width - 48
            icon: cover.icon
            title: cover.message
            yesText: cover.yesText
            noText: cover.noText
            yesObjectName: cover.yesObjectName
            noObjectName: cover.noObjectName
            onYes: cover.yes()
            onNo: cover.no()
        }
    }

    Column {
        visible: !cover.card
        anchors.centerIn: parent
        width: Math.min(280, cover.width - 24)
        spacing: 8
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: cover.message
            font.pixelSize: 15
            font.bold: true
        }
        DialogButtons {
            width: parent.width
            fill: true
            topPadding: 0
            acceptText: cover.yesText
            acceptObjectName: cover.yesObjectName
            acceptColor: WidgetPalette.redFill
            cancelText: cover.noText
            cancelObjectName: cover.noObjectName
            onAccept: cover.yes()
            onCancel: cover.no()
        }
    }
}
