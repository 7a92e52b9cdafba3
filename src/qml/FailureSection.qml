import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A caption over a text that can be selected and copied (a path to give to the administrator).
ColumnLayout {
    id: section
    // The window's colours and font: the settings that give the theme could not be read.
    property bool dark: false
    property color hint
    property color ink
    property color primary
    property string fontFamily
    property string title
    property string value
    property string valueName
    property bool monospace: false
    spacing: 6
    Layout.fillWidth: true

    Label {
        text: parent.title
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        color: section.hint
    }
    Rectangle {
        color: section.dark ? "#2D2D2D" : "#F2F4F5"
        radius: 8
        border.color: section.dark ? "#3C3C3C" : "#DDE2E5"
        Layout.fillWidth: true
        implicitHeight: valueText.implicitHeight + 20
        TextEdit {
            id: valueText
            objectName: parent.parent.valueName
            anchors.fill: parent
            anchors.margins: 10
            text: parent.parent.value
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            font.pixelSize: 13
            font.family: parent.parent.monospace ? "monospace" : section.fontFamily
            color: section.ink
            selectionColor: Qt.rgba(section.primary.r, section.primary.g, section.primary.b, 0.3)
            selectedTextColor: section.ink
        }
    }
}
