import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// "Overall Progress" with its percentage and bar, and whatever goes below them.
Rectangle {
    id: card
    property real progress: 0
    property int percent: 0
    default property alias below: extra.data
    readonly property var palette_: app.theme.theme
    // Follows the progress smoothly; the bar's width follows the window at once.
    property real shownProgress: Math.max(0, Math.min(1, progress))
    Behavior on shownProgress { NumberAnimation { duration: 250 } }

    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: palette_.card

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12
        Item {
            width: parent.width
            height: percentLabel.implicitHeight
            Label {
                anchors.left: parent.left
                text: S.overallProgress
                font.bold: true
            }
            Label {
                id: percentLabel
                objectName: "progressPercent"
                anchors.right: parent.right
                text: card.percent + "%"
                font.bold: true
                color: WidgetPalette.accentText(card.palette_.dark)
            }
        }
        Rectangle {
            objectName: "progressBar"
            width: parent.width
            height: 8
            radius: 4
            color: WidgetPalette.withAlpha(card.palette_.primary, 0.18)
            Rectangle {
                width: parent.width * card.shownProgress
                height: parent.height
                radius: 4
                color: card.palette_.primary
            }
        }
        Column {
            id: extra
            width: parent.width
        }
    }
}
