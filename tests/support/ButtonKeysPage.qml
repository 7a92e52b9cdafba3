import QtQuick
import QtQuick.Controls
import Kelvu.Widgets

// One of each kind of thing a person presses, beside a field and a form that confirm on Return,
// each counting what reached it, for the tests of the keys that press buttons.
Rectangle {
    id: page
    color: "white"
    // What each control did, by name: "clicks", "toggles", "returns", "accepted", "confirms".
    property var counts: ({})
    function count(name, what) {
        const key = name + "." + what
        const next = Object.assign({}, counts)
        next[key] = (next[key] || 0) + 1
        counts = next
    }

    component Counted: QtObject {
        required property var control
        property Connections clicks: Connections {
            target: control
            function onClicked() { page.count(control.objectName, "clicks") }
            function onToggled() { page.count(control.objectName, "toggles") }
        }
    }

    Column {
        x: 16; y: 16
        spacing: 8
        Button { id: button; objectName: "button"; text: "Button" }
        CustomFilledButton {
            id: ownButton
            objectName: "ownButton"
            width: 160; height: 40
            pressAction: function() {}
            Label { text: "Our button" }
        }
        CheckBox { id: checkBox; objectName: "checkBox"; text: "Check box" }
        Switch { id: switchControl; objectName: "switchControl"; text: "Switch" }
        RadioButton { id: radio; objectName: "radio"; text: "Radio" }
        ItemDelegate { id: tile; objectName: "tile"; text: "Tile"; focusPolicy: Qt.StrongFocus }
        // Says what Return does itself.
        Button {
            id: ownReturn
            objectName: "ownReturn"
            text: "Own Return"
            Keys.onReturnPressed: page.count(objectName, "returns")
        }
        // A form that confirms on Return from wherever in it the keyboard is.
        Column {
            objectName: "form"
            spacing: 8
            Keys.onReturnPressed: page.count(objectName, "confirms")
            Keys.onEnterPressed: page.count(objectName, "confirms")
            TextField {
                objectName: "field"
                width: 200
                onAccepted: page.count(objectName, "accepted")
            }
            Rectangle {
                objectName: "frame"
                width: 200; height: 24
                activeFocusOnTab: true
                border.width: activeFocus ? 2 : 1
            }
            Button { id: formButton; objectName: "formButton"; text: "In the form" }
        }
        // Opens a menu of the application's.
        CustomOutlinedButton {
            id: menuButton
            objectName: "menuButton"
            width: 160; height: 40
            pressAction: function() { menu.openFrom(menuButton) }
            Label { text: "Menu" }
        }
    }
    AppMenu {
        id: menu
        objectName: "menu"
        MenuItem {
            objectName: "firstItem"
            text: "First"
            onTriggered: page.count(objectName, "triggered")
        }
        MenuItem {
            objectName: "secondItem"
            text: "Second"
            onTriggered: page.count(objectName, "triggered")
        }
    }

    Counted { control: button }
    Counted { control: ownButton }
    Counted { control: checkBox }
    Counted { control: switchControl }
    Counted { control: radio }
    Counted { control: tile }
    Counted { control: ownReturn }
    Counted { control: formButton }
    Counted { control: menuButton }
}
