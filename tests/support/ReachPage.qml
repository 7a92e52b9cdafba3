import QtQuick
import QtQuick.Controls
import Kelvu.Widgets

// One set of controls of every kind a screen reader acts on (a button, a checkable button, a
// press area declared a button, a focusable row, a text field, a secret field) in each place a
// pointer could or could not reach: free, hidden, in a hidden or disabled panel, under a
// layer laid over its panel or beside one laid over its neighbour, in a modal popup and in a
// cover over everything, on a stacked page under the one in front and in a popup that page opened,
// and on a sheet that stands in front of the page as a page of its own. Each set counts what
// reached its controls. The popups open when the test opens them.
Item {
    id: page
    width: 900
    height: 1000

    // A layer laid over a part of the screen that takes every press there.
    component Layer: Rectangle {
        width: 200
        height: 290
        color: "#E6FFFFFF"
        ModalLayer.active: visible
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
        }
    }

    component Controls: Column {
        id: set
        property int presses: 0
        property int toggles: 0
        spacing: 4
        width: 200
        CustomFilledButton {
            objectName: "button"
            width: 120
            height: 30
            pressAction: function() { set.presses++ }
            Label { text: "Button" }
        }
        AbstractButton {
            objectName: "checkable"
            width: 120
            height: 30
            checkable: true
            text: "Checkable"
            focusPolicy: Qt.StrongFocus
            onToggled: set.toggles++
        }
        MouseArea {
            objectName: "pressArea"
            width: 120
            height: 30
            Accessible.role: Accessible.Button
            Accessible.name: "Press area"
            Accessible.onPressAction: set.presses++
        }
        Item {
            objectName: "plainItem"
            width: 120
            height: 20
            Accessible.role: Accessible.Button
            Accessible.name: "Plain item"
            Accessible.onPressAction: set.presses++
        }
        Rectangle {
            objectName: "row"
            width: 120
            height: 30
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: "Row"
            Accessible.focusable: true
            Accessible.onPressAction: set.presses++
        }
        TextField {
            objectName: "field"
            Accessible.name: "Amount"
            width: 120
            text: "12"
            maximumLength: 6
            validator: IntValidator { bottom: 0 }
        }
        TextField {
            objectName: "readOnlyField"
            Accessible.name: "Fixed"
            width: 120
            text: "fixed"
            readOnly: true
        }
        TextField {
            objectName: "secretField"
            Accessible.name: "PIN"
            width: 120
            text: "1234"
            echoMode: TextInput.Password
        }
    }

    Grid {
        columns: 3
        spacing: 16
        Controls { objectName: "free" }
        Controls { objectName: "hidden"; visible: false }
        Item {
            visible: false
            width: 200
            height: 290
            Controls { objectName: "inHiddenPanel" }
        }
        Item {
            enabled: false
            width: 200
            height: 290
            Controls { objectName: "inDisabledPanel" }
        }
        Item {
            width: 200
            height: 290
            Controls { objectName: "underLayer" }
            Layer {}
        }
        // A layer over one of two sets, as over one row of a list.
        Item {
            width: 420
            height: 290
            Controls { objectName: "underRowLayer" }
            Controls { objectName: "besideLayer"; x: 220 }
            Layer {}
        }
    }

    // Two stacked pages, the lower one left behind under the one in front until the test pops
    // the one in front.
    function popStack() { stack.pop(null, StackView.Immediate) }
    StackView {
        id: stack
        objectName: "stack"
        x: 0
        y: 700
        width: 420
        height: 290
        initialItem: lowerPage
        Component.onCompleted: stack.push(frontPage, {}, StackView.Immediate)
    }
    Item {
        id: lowerPage
        Controls { objectName: "onLowerPage" }
        Popup {
            objectName: "lowerPagePopup"
            x: 220
            width: 200
            height: 290
            closePolicy: Popup.NoAutoClose
            Controls { objectName: "inLowerPagePopup" }
        }
    }
    Item {
        id: frontPage
        Controls { objectName: "onFrontPage" }
    }
    Popup {
        objectName: "frontSheet"
        x: 450
        y: 700
        width: 220
        height: 290
        closePolicy: Popup.NoAutoClose
        contentItem: Item {
            FrontPage.active: parent !== null && parent.visible
            Controls { objectName: "onFrontSheet" }
        }
    }

    // A modal popup over the page, and, once the test asks, a modal cover above everything.
    Popup {
        objectName: "modal"
        x: 700
        y: 0
        width: 180
        height: 80
        modal: true
        closePolicy: Popup.NoAutoClose
        Controls { objectName: "inModal" }
    }
    Popup {
        objectName: "coverPopup"
        x: 0
        y: 0
        width: page.width
        height: page.height
        z: 1000000
        modal: true
        closePolicy: Popup.NoAutoClose
        contentItem: FocusScope {
            objectName: "cover"
            Controls { objectName: "inCover" }
        }
    }
}
