import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// The notices of CustomNotification, stacked at the top right of the window (across the top
// on narrow windows). Made by CustomNotification in each window that shows notices.
Item {
    id: noticeLayer
    anchors.fill: parent

    // The ease-in-out curve of every move here.
    readonly property var easeInOut: [0.42, 0.0, 0.58, 1.0, 1.0, 1.0]
    readonly property bool wide: width > 768

    // The control the newest notice reports on (set by CustomNotification).
    property Item cause: null
    readonly property real stackLeft: wide ? width - 16 - 400 : 16
    readonly property real stackWidth: wide ? 400 : Math.max(0, width - 32)
    // The stack starts where it hides none of the controls that stay put in its column (a
    // header's buttons, a sync button, a search field) nor the cause; worked out again whenever
    // the stack or the window changes.
    property real stackTop: 16
    readonly property real shift: stackTop - 16
    function place() {
        stackTop = CustomNotification.queue.count === 0 ? 16
            : CustomNotification.stackTop(noticeLayer, stackLeft, stackWidth,
                                          CustomNotification.queue.stackHeight)
    }
    // The page under the notices changes while they are shown (a list read again after the
    // download a notice reports): they keep clear of what it shows now.
    Timer {
        interval: 250
        repeat: true
        running: CustomNotification.queue.count > 0
        onTriggered: noticeLayer.place()
    }
    onWidthChanged: Qt.callLater(place)
    onHeightChanged: Qt.callLater(place)
    onCauseChanged: Qt.callLater(place)
    Connections {
        target: CustomNotification.queue
        function onCountChanged() {
            if (CustomNotification.queue.count === 0) noticeLayer.cause = null
            Qt.callLater(noticeLayer.place)
        }
        function onStackHeightChanged() { Qt.callLater(noticeLayer.place) }
    }

    Repeater {
        model: CustomNotification.queue
        delegate: Item {
            id: slot
            required property int noticeId
            required property string message
            required property color noticeColor
            required property color noticeInk
            required property string iconName
            required property real offset
            required property bool leaving

            objectName: "notice" + noticeId
            x: noticeLayer.stackLeft
            width: noticeLayer.stackWidth
            y: offset + noticeLayer.shift
            height: card.height
            // A notice comes in where it stays, never over what it keeps clear of; only a notice
            // already shown moves, and slides as it does.
            property bool placed: false
            Behavior on y {
                enabled: slot.placed
                NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: noticeLayer.easeInOut }
            }

            // A screen reader reads each notice out as it comes.
            Accessible.role: Accessible.Notification
            Accessible.name: slot.message

            // 0 = off to the right and transparent, 1 = in place.
            property real shown: 0
            Component.onCompleted: {
                card.report()
                noticeLayer.place()
                placed = true
                shown = 1
                CustomNotification.announce(slot)
            }
            // A newer notice about the same took this one's place: it is read out as it comes.
            onNoticeIdChanged: CustomNotification.announce(slot)
            onLeavingChanged: if (leaving) shown = 0
            Behavior on shown {
                NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: noticeLayer.easeInOut }
            }

            Rectangle {
                id: card
                objectName: "noticeCard"
                width: parent.width
                // From the message itself, known as the notice is made (the row around it lays
                // itself out only later): the notice is placed with its real height.
                height: Math.max(closeButton.height, noticeMessage.implicitHeight) + 24
                x: (1 - slot.shown) * width
                opacity: slot.shown
                radius: 8
                color: slot.noticeColor
                layer.enabled: Effects.drawn
                layer.effect: ElevationShadow { elevation: 6 }

                // Every measured height moves the notices below, so none lies over another.
                function report() { CustomNotification.queue.reportHeight(slot.noticeId, height) }
                Component.onCompleted: Qt.callLater(report)
                onHeightChanged: report()

                Row {
                    id: content
                    x: 16
                    y: 12
                    width: parent.width - 32
                    spacing: 12
                    SvgGenImage {
                        path: slot.iconName
                        width: 20
                        height: 20
                        color: slot.noticeInk
                    }
                    Label {
                        id: noticeMessage
                        objectName: "noticeMessage"
                        width: content.width - 20 - 12 - 12 - closeButton.width
                        text: slot.message
                        color: slot.noticeInk
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        lineHeight: 1.3
                        wrapMode: Text.Wrap
                    }
                    AbstractButton {
                        id: closeButton
                        objectName: "noticeClose"
                        width: 24
                        height: 24
                        Accessible.name: S.close
                        onClicked: CustomNotification.queue.remove(slot.noticeId)
                        contentItem: SvgGenImage { path: "close"; color: slot.noticeInk; width: 18; height: 18 }
                        padding: 3
                    }
                }
            }
        }
    }
}
