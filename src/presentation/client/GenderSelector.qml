import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// The gender drop-down: not specified (0), male (1), female (2).
Column {
    id: root
    property string label: S.genderLabel
    property int gender: 0
    readonly property bool dark: Material.theme === Material.Dark
    signal chosen(int gender)
    readonly property int shownIndex: Math.max(0, Math.min(2, gender))

    spacing: 4

    Label {
        text: root.label
        font.pixelSize: 13
        font.weight: Font.Medium
        color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.8)
    }

    DropDown {
        id: combo
        objectName: "genderCombo"
        Accessible.name: root.label !== "" ? root.label : S.gender
        width: root.width
        height: 44
        leftPadding: 40
        textRole: "text"
        valueRole: "value"
        model: [
            { value: 0, text: S.notSpecified },
            { value: 1, text: S.male },
            { value: 2, text: S.female }
        ]
        // Never another value than the form holds: a new form on reopening, a change of
        // language.
        chosenIndex: root.shownIndex
        onActivated: (index) => root.chosen(index)
        fill: root.dark ? "#333333" : "#F7F8F9"
        ClientIcon {
            name: "person_outline"
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
        }
    }
}
