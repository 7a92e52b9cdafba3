import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// One step of the download: its state icon, its title and, while it waits, "Please wait...";
// a failed step shows its error under the title. A step not reached yet keeps its place
// invisible and fades in when it is. Titles wrap rather than elide: a narrow window in Russian
// or Uzbek has no room for a long title beside "Please wait...", which then goes under it.
Item {
    id: row
    property var step: ({})
    readonly property var palette_: app.theme.theme
    readonly property string kind: step.loading ? "loading" : step.failed ? "failed"
        : step.loaded ? "loaded" : "waiting"
    readonly property bool strong: kind === "loading" || kind === "loaded"
    readonly property string title: (step.key ? S.text(step.key) : "") + (step.detail || "")
    readonly property bool waitBeside: titleMetrics.advanceWidth + waitMetrics.advanceWidth + 24 + 12 + 16 <= width

    property bool collapsed: false
    visible: !step.omitted && !collapsed
    implicitHeight: visible ? Math.max(40, texts.implicitHeight + 16) : 0
    opacity: step.shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 500 } }

    Item {
        id: icon
        width: 24
        height: 24
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.topMargin: 8

        // The icons cross-fade as the step's state changes.
        ProgressSpinner {
            objectName: "stepSpinner"
            anchors.centerIn: parent
            width: 20
            height: 20
            color: WidgetPalette.accentText(row.palette_.dark)
            running: row.kind === "loading"
            opacity: running ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 300 } }
        }
        SvgGenImage {
            anchors.fill: parent
            path: "error"
            color: row.palette_.error
            opacity: row.kind === "failed" ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 300 } }
        }
        SvgGenImage {
            anchors.fill: parent
            path: "check_circle"
            color: WidgetPalette.accentText(row.palette_.dark)
            opacity: row.kind === "loaded" ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 300 } }
        }
        SvgGenImage {
            anchors.fill: parent
            path: "circle"
            color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
            opacity: row.kind === "waiting" ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 300 } }
        }
    }

    Column {
        id: texts
        anchors.left: icon.right
        anchors.leftMargin: 12
        anchors.right: wait.visible ? wait.left : parent.right
        anchors.rightMargin: 8
        anchors.top: parent.top
        anchors.topMargin: 10
        spacing: 2
        Label {
            id: titleLabel
            objectName: "stepTitle"
            width: parent.width
            text: row.title
            font.bold: row.strong
            color: row.strong ? row.palette_.onSurface : WidgetPalette.secondaryText(row.palette_.dark)
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "stepWaitBelow"
            visible: row.kind === "loading" && !row.waitBeside
            text: S.pleaseWait
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
            font.pixelSize: 13
        }
        Label {
            objectName: "stepError"
            visible: row.kind === "failed" && text !== ""
            width: parent.width
            // The server's own words (often English) come after a sentence in the user's language.
            text: row.step.error ? S.errorOccurred(row.step.error) : ""
            color: WidgetPalette.readable(row.palette_.error, row.palette_.dark)
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }
    Label {
        id: wait
        visible: row.kind === "loading" && row.waitBeside
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 10
        text: S.pleaseWait
        color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        font.pixelSize: 13
    }
    TextMetrics {
        id: titleMetrics
        text: row.title
        font.family: titleLabel.font.family
        font.pixelSize: titleLabel.font.pixelSize
        font.bold: true
    }
    TextMetrics {
        id: waitMetrics
        text: wait.text
        font: wait.font
    }
}
