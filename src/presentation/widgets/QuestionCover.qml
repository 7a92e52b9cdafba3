import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// A yes-or-no question laid over a panel in the surface colour at 90 %: the question card every
// dialog shows (No quiet, Yes red) in the middle of it.
Rectangle {
    id: cover
    property string message: ""
    // What the question is about (the line it would delete, say), under the question.
    property string detail: ""
    property string icon: ""
    readonly property bool dark: Material.theme === Material.Dark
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
        id: card
        // A reader meets the question as a dialog of its own, by what it asks.
        Accessible.role: Accessible.Dialog
        Accessible.name: cover.message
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
            message: cover.detail
            yesText: cover.yesText
            noText: cover.noText
            yesObjectName: cover.yesObjectName
            noObjectName: cover.noObjectName
            onYes: cover.yes()
            onNo: cover.no()
        }
    }
}
