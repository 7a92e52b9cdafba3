import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// The choice of organisation, then terminal, then the download summary, as a stack of pages in
// one modal sheet: a centred dialog on windows 524 pixels wide and wider, a bottom sheet below.
// A tap outside does not close it; every page has a close button.
Popup {
    id: sheet
    objectName: "selectionSheet"
    property var model: null
    readonly property var palette_: app.theme.theme
    readonly property bool asDialog: parent ? parent.width >= 524 : true
    readonly property int radius: 16

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 0
    width: asDialog ? Math.min(480, parent.width - 48) : parent.width
    height: asDialog ? Math.min(640, parent.height - 48) : Math.min(parent.height - 48, 680)
    x: (parent.width - width) / 2
    y: asDialog ? (parent.height - height) / 2 : parent.height - height

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }

    background: Rectangle {
        color: sheet.palette_.scaffoldBackground
        radius: sheet.radius
        // A bottom sheet is rounded at the top only.
        Rectangle {
            visible: !sheet.asDialog
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: sheet.radius
            color: parent.color
        }
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 }
    }

    function push(component, properties) { stack.push(component, properties) }
    function back() { stack.pop() }
    // Back to the organisations, the first page.
    function backToStart() { stack.pop(null) }

    onClosed: {
        if (sheet.model) sheet.model.close()
        sheet.destroy()
    }

    contentItem: Item {
        clip: true
        // Its pages stand in front of the sign-in page: a reader hears them, not the form beneath.
        FrontPage.active: sheet.visible
        StackView {
            id: stack
            anchors.fill: parent
            initialItem: OrganizationSelectionPage {
                sheet: sheet
                model: sheet.model
            }
        }
    }
}
