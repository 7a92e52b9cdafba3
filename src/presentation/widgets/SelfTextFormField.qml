import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// A dense text field with an optional label above and an optional note below.
Column {
    id: root

    property string label: ""
    property string hintText: ""
    property string note: ""
    property alias text: field.text
    property bool obscureText: false
    property alias readOnly: field.readOnly
    property bool autofocus: false
    property alias inputMethodHints: field.inputMethodHints
    property alias validator: field.validator
    // Gives an error text for the current text, or "" when it is fine.
    property var validate: null
    // Shown at the end of the field.
    property Component suffix: null
    property Component suffixIcon: null
    readonly property alias field: field
    // Found by tests and named to screen readers by these.
    property string fieldObjectName: ""
    property string accessibleName: label !== "" ? label : hintText
    readonly property string errorText: field.errorText
    readonly property bool dark: Material.theme === Material.Dark
    // A hint too long for the field ("Пожалуйста, введите вашу фамилию (необязательно)" on a
    // phone) is read whole under it, in small grey type, until an error takes its place; the
    // field keeps the height of its neighbours.
    readonly property bool hintInside:
        hintMetrics.advanceWidth <= field.width - field.leftPadding - field.rightPadding
    // How wide the field must be to hold its hint inside: a form with room to spare is made
    // that wide.
    readonly property real hintRoom:
        Math.ceil(hintMetrics.advanceWidth) + field.leftPadding + field.rightPadding + 1

    signal changed(string text)
    signal submitted(string text)
    signal tapOutside()

    // Runs the validation now (a form does this on submit); true when the text is valid.
    function runValidation() {
        field.errorText = typeof validate === "function" ? (validate(field.text) || "") : ""
        return field.errorText === ""
    }

    spacing: 0

    Label {
        visible: root.label !== ""
        text: root.label
        font.pixelSize: 14
        bottomPadding: 4
        color: WidgetPalette.onSurface(root.dark)
    }

    TextField {
        id: field
        cursorDelegate: TextCaret {}
        property string errorText: ""
        objectName: root.fieldObjectName
        width: root.width
        focus: root.autofocus
        // Read by the accessible interface of a password field, whose Accessible.name the
        // toolkit empties.
        readonly property string accessibleName: root.accessibleName
        Accessible.name: accessibleName
        echoMode: root.obscureText ? TextInput.Password : TextInput.Normal
        // The hint is drawn by `hint` below: the toolkit's one cuts a long hint with "…".
        placeholderText: ""
        font.pixelSize: 14
        topPadding: 10
        bottomPadding: 10
        leftPadding: 12
        rightPadding: 12 + suffixRow.width
        selectByMouse: true
        onTextEdited: {
            if (errorText !== "") root.runValidation()
            root.changed(text)
        }
        onAccepted: root.submitted(text)
        Component.onCompleted: if (root.autofocus) forceActiveFocus()

        background: Rectangle {
            implicitHeight: 40
            radius: 8
            color: root.dark ? "#3C3C3C" : "#FFFFFF"
            border.width: field.errorText !== "" || field.activeFocus ? 2 : 0.5
            border.color: field.errorText !== "" ? WidgetPalette.red
                        : field.activeFocus ? WidgetPalette.green
                        : WidgetPalette.withAlpha(WidgetPalette.divider(), 0.3)
        }

        Text {
            id: hint
            objectName: "fieldHint"
            x: field.leftPadding
            y: field.topPadding
            width: Math.max(0, field.width - field.leftPadding - field.rightPadding)
            height: field.height - field.topPadding - field.bottomPadding
            text: root.hintText
            font: field.font
            color: WidgetPalette.hint()
            verticalAlignment: Text.AlignVCenter
            visible: root.hintInside && field.length === 0 && field.preeditText === ""
        }
        TextMetrics {
            id: hintMetrics
            text: root.hintText
            font: field.font
        }

        Row {
            id: suffixRow
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Loader { sourceComponent: root.suffix; anchors.verticalCenter: parent.verticalCenter }
            Loader { sourceComponent: root.suffixIcon; anchors.verticalCenter: parent.verticalCenter }
        }

        // A press elsewhere in the window while the field has the focus.
        TapHandler {
            parent: field.Window.window ? field.Window.window.contentItem : field
            enabled: field.activeFocus
            gesturePolicy: TapHandler.DragThreshold
            onPressedChanged: {
                if (!pressed) return
                const p = field.mapFromItem(parent, point.position.x, point.position.y)
                if (!field.contains(p)) root.tapOutside()
            }
        }
    }

    Label {
        objectName: "fieldHintBelow"
        visible: !root.hintInside && root.hintText !== "" && field.errorText === ""
        text: root.hintText
        color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        font.pixelSize: 12
        wrapMode: Text.Wrap
        width: root.width
        topPadding: 4
    }

    Label {
        visible: field.errorText !== ""
        text: field.errorText
        color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
        font.pixelSize: 12
        maximumLineCount: 3
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        width: root.width
        topPadding: 4
    }

    Label {
        visible: root.note !== ""
        text: root.note
        color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        font.pixelSize: 12
        wrapMode: Text.Wrap
        width: root.width
        topPadding: 4
    }
}
