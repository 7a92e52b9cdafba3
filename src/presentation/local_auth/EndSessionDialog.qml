import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// Asks whether the session cashier's shift ends, in the word the settings use for it. Drawn
// inside the lock itself, so that it takes its keys and clicks there; a tap outside the card
// closes it.
Item {
    id: root
    property string cashierName: ""
    signal confirmed()

    visible: shown
    property bool shown: false
    readonly property bool dark: Material.theme === Material.Dark
    readonly property string language: String(app.theme.locale).split(/[_-]/)[0]

    function open() { shown = true }
    function close() { shown = false }

    // Fixed sentences, one per interface language.
    function sentence(name) {
        if (language === "uz") return "Haqiqatan ham " + name + " smenasini tugatmoqchimisiz?"
        if (language === "ru") return "Вы уверены, что хотите завершить смену " + name + "?"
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
        Accessible.role: Accessible.Dialog
        Accessible.name: question.title
        Keys.onEscapePressed: root.close()
        anchors.centerIn: parent
        width: Math.min(root.width >= 800 ? 480 : 360, root.width - 32)
        height: question.implicitHeight + 48
        radius: 16
        color: WidgetPalette.card(root.dark)
        border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
        border.width: 0.5
        layer.enabled: Effects.drawn
        layer.effect: ElevationShadow { elevation: 6 }
        // Clicks on the card stay on it.
        MouseArea { anchors.fill: parent }

        QuestionCard {
            id: question
            objectName: "endSessionDialog"
            x: 24
            y: 24
            width: parent.width - 48
            icon: "logout"
            title: S.endThisSession
            message: root.sentence(root.cashierName)
            yesText: S.yes
            noText: S.cancel
            yesObjectName: "endSessionYes"
            noObjectName: "endSessionCancel"
            onNo: root.close()
            onYes: {
                root.close()
                root.confirmed()
            }
        }
    }
}
