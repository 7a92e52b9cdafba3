import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// A labelled number field of the cart's dialogs: the label above, a unit text inside its end,
// the form's message below once the cashier has edited it.
Column {
    id: root
    property string label: ""
    property string hintText: ""
    property string suffixText: ""
    property bool suffixBoxed: false
    property string errorText: ""
    property alias text: field.text
    property alias readOnly: field.readOnly
    property alias validator: field.validator
    readonly property alias field: field
    readonly property bool dark: Material.theme === Material.Dark
    // Set by the first edit: the message shows only after it.
    property bool edited: false
    readonly property string shownError: edited ? errorText : ""

    signal edit(string text)
    signal accepted()

    spacing: 4

    Label {
        visible: root.label !== ""
        text: root.label
        font.pixelSize: 13
        color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.7)
    }
    TextField {
        id: field
        cursorDelegate: TextCaret {}
        width: root.width
        Accessible.name: root.label !== "" ? root.label : root.hintText
        Accessible.description: root.hintText
        font.pixelSize: 16
        selectByMouse: true
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        leftPadding: 12
        rightPadding: 12 + (suffix.visible ? suffix.width + 8 : 0)
        topPadding: 12
        bottomPadding: 12
        onTextEdited: {
            root.edited = true
            root.edit(text)
        }
        Keys.onReturnPressed: root.accepted()
        Keys.onEnterPressed: root.accepted()
        background: Rectangle {
            implicitHeight: 48
            radius: 8
            color: field.readOnly ? WidgetPalette.withAlpha(WidgetPalette.divider(), 0.15)
                                  : "transparent"
            border.width: field.activeFocus ? 2 : 1
            border.color: root.shownError !== "" ? WidgetPalette.red
                        : field.activeFocus ? root.Material.primary
                        : WidgetPalette.withAlpha(WidgetPalette.divider(), 0.9)
        }
        // The hint of an empty field: smaller where the field is narrow, rather than cut.
        Label {
            objectName: "fieldHint"
            visible: field.text === "" && field.preeditText === ""
            x: field.leftPadding
            width: field.width - field.leftPadding - field.rightPadding
            anchors.verticalCenter: parent.verticalCenter
            text: root.hintText
            color: WidgetPalette.hint()
            font.pixelSize: 16
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 11
            elide: Text.ElideRight
        }
        Rectangle {
            id: suffix
            visible: root.suffixText !== ""
            anchors.right: parent.right
            anchors.rightMargin: root.suffixBoxed ? 6 : 12
            anchors.verticalCenter: parent.verticalCenter
            height: root.suffixBoxed ? parent.height - 12 : suffixLabel.implicitHeight
            width: suffixLabel.implicitWidth + (root.suffixBoxed ? 20 : 0)
            radius: 6
            color: root.suffixBoxed ? WidgetPalette.withAlpha(WidgetPalette.divider(), 0.25)
                                    : "transparent"
            Label {
                id: suffixLabel
                anchors.centerIn: parent
                text: root.suffixText
                font.pixelSize: 14
                font.bold: root.suffixBoxed
                // As strong as the label above: a read-only field's grey fill is darker than
                // the dialog in the dark theme.
                color: root.suffixBoxed ? WidgetPalette.secondaryText(root.dark)
                                        : WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.7)
            }
        }
    }
    Label {
        objectName: "fieldError"
        visible: root.shownError !== ""
        width: root.width
        text: root.shownError
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
    }
}
