import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// A labelled one-line field of the customer forms: the label above, a leading icon, an
// optional fixed prefix in front of the text, and the error below.
Column {
    id: root
    property string label: ""
    property string icon: ""
    property string hint: ""
    property string prefix: ""
    property string errorText: ""
    property alias text: field.text
    property alias inputMethodHints: field.inputMethodHints
    property alias validator: field.validator
    property alias maximumLength: field.maximumLength
    readonly property alias field: field
    readonly property bool dark: Material.theme === Material.Dark

    signal edited(string text)
    signal submitted()

    spacing: 4

    Label {
        visible: root.label !== ""
        text: root.label
        font.pixelSize: 13
        font.weight: Font.Medium
        color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.8)
    }

    TextField {
        id: field
        cursorDelegate: TextCaret {}
        width: root.width
        placeholderText: root.hint
        Accessible.name: root.label !== "" ? root.label : root.hint
        placeholderTextColor: WidgetPalette.hint()
        font.pixelSize: 14
        topPadding: 10
        bottomPadding: 10
        leftPadding: (root.icon !== "" ? 40 : 12) + prefixLabel.width
        rightPadding: 12
        selectByMouse: true
        onTextEdited: root.edited(text)
        onAccepted: root.submitted()

        background: Rectangle {
            implicitHeight: 44
            radius: 8
            color: root.dark ? "#333333" : "#F7F8F9"
            border.width: field.activeFocus || root.errorText !== "" ? 2 : 1
            border.color: root.errorText !== "" ? WidgetPalette.red
                        : field.activeFocus ? field.Material.primary
                        : WidgetPalette.withAlpha(WidgetPalette.divider(), 0.5)
        }

        ClientIcon {
            visible: root.icon !== ""
            name: root.icon
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            color: field.activeFocus ? WidgetPalette.accentText(Material.theme === Material.Dark) : WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
        }
        Label {
            id: prefixLabel
            visible: root.prefix !== ""
            width: root.prefix !== "" ? implicitWidth : 0
            text: root.prefix
            x: root.icon !== "" ? 40 : 12
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 14
            color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.7)
        }
    }

    Label {
        objectName: "fieldError"
        visible: root.errorText !== ""
        width: root.width
        text: root.errorText
        color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
}
