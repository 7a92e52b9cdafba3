import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.Settings

// The interface language. By its own width: a drop-down below 400, a segmented control under
// the label below 600, label and control on one line from 600.
Item {
    id: root
    objectName: "languageSettings"
    property var locales: SettingsActions.languages
    readonly property bool dark: Material.theme === Material.Dark
    readonly property int currentIndex: SettingsActions.languageIndex(app.theme.locale)
    readonly property string form: width < 400 ? "dropDown" : width < 600 ? "stacked" : "inline"
    readonly property real inset: width < 600 ? 12 : 16

    implicitHeight: (form === "inline" ? Math.max(label.height, segments.height)
                                       : label.height + 10 + (form === "dropDown" ? dropDown.height
                                                                                  : segments.height))
                    + 2 * inset

    function choose(index) {
        if (index < 0 || index >= locales.length || index === currentIndex) return
        SettingsActions.changeLanguage(app.settingsPageBloc, app.theme, locales[index].languageCode)
    }

    Label {
        id: label
        x: root.inset
        y: root.form === "inline" ? (root.height - height) / 2 : root.inset
        text: S.selectLanguage
        font.pixelSize: root.form === "dropDown" ? 14 : root.form === "stacked" ? 15 : 16
        font.bold: true
        color: WidgetPalette.onSurface(root.dark)
    }

    DropDown {
        id: dropDown
        objectName: "languageDropDown"
        visible: root.form === "dropDown"
        x: root.inset
        y: label.y + label.height + 10
        width: root.width - 2 * root.inset
        height: 44
        model: root.locales.map(function(l) { return l.language })
        chosenIndex: root.currentIndex
        font.pixelSize: 14
        onActivated: function(index) { root.choose(index) }
    }

    Rectangle {
        id: segments
        objectName: "languageSegments"
        visible: root.form !== "dropDown"
        x: root.form === "inline" ? root.width - root.inset - width : root.inset
        y: root.form === "inline" ? (root.height - height) / 2 : label.y + label.height + 10
        width: root.form === "inline" ? Math.min(420, root.width - 2 * root.inset - label.width - 16)
                                      : root.width - 2 * root.inset
        height: 40
        radius: 10
        color: app.theme.theme.card
        border.width: 1
        border.color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.4)
        clip: true
        Row {
            anchors.fill: parent
            anchors.margins: 1
            Repeater {
                model: root.locales
                delegate: AbstractButton {
                    id: segment
                    required property var modelData
                    required property int index
                    readonly property bool selected: index === root.currentIndex
                    objectName: "languageSegment_" + modelData.languageCode
                    text: modelData.language
                    // Heard as one of the languages, the chosen one checked; a press does not
                    // flip it (see the paper size's segments).
                    Accessible.role: Accessible.RadioButton
                    Accessible.checkable: true
                    Accessible.onCheckableChanged: Accessible.checkable = true
                    checked: selected
                    width: (segments.width - 2) / root.locales.length
                    height: segments.height - 2
                    hoverEnabled: true
                    padding: 8
                    onClicked: root.choose(index)
                    background: Rectangle {
                        radius: 9
                        color: segment.selected ? root.Material.primary
                                                : segment.hovered ? WidgetPalette.withAlpha(root.Material.primary, 0.06)
                                                                  : "transparent"
                        Behavior on color { ColorAnimation { duration: 150 } }
                    }
                    contentItem: Label {
                        text: segment.modelData.language
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.weight: segment.selected ? Font.DemiBold : Font.Normal
                        color: segment.selected ? "#FFFFFF" : WidgetPalette.onSurface(root.dark)
                    }
                }
            }
        }
    }
}
