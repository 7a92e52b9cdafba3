import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets

// The receipt paper width: one segment per size, exactly one selected.
SettingsCard {
    id: root
    objectName: "paperSizeCard"
    property bool wide: false
    // The stored value of the selected size: 1, 2 or 3.
    property int paperSize: 3
    // Called with the newly chosen value.
    property var changeCallback: null

    readonly property var sizes: [{ value: 1, label: "58mm" }, { value: 2, label: "72mm" },
                                  { value: 3, label: "80mm" }]

    padding: wide ? 24 : 16

    Column {
        width: parent.width
        spacing: root.wide ? 16 : 12

        RowLayout {
            width: parent.width
            spacing: 10
            PanelIcon {
                name: "ruler"
                color: WidgetPalette.accentText(Material.theme === Material.Dark)
                width: root.wide ? 24 : 20
                height: width
            }
            Label {
                Layout.fillWidth: true
                text: S.pageSize
                font.pixelSize: root.wide ? 16 : 15
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                color: WidgetPalette.onSurface(root.dark)
            }
        }

        Rectangle {
            objectName: "paperSizeSelector"
            width: parent.width
            height: root.wide ? 48 : 44
            radius: 10
            color: "transparent"
            border.width: 1
            border.color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.4)

            Row {
                id: segments
                anchors.fill: parent
                anchors.margins: 3
                spacing: 3
                Repeater {
                    model: root.sizes
                    delegate: AbstractButton {
                        id: segment
                        required property var modelData
                        readonly property bool selected: modelData.value === root.paperSize
                        objectName: "paperSize_" + modelData.label
                        Accessible.name: modelData.label
                        // A reader hears each size as one of three, and which is chosen. Not
                        // checkable, so a press does not flip it: the card changes the size.
                        // When a reader connects, the button writes its own checkable (false)
                        // over the declared one: kept true.
                        Accessible.role: Accessible.RadioButton
                        Accessible.checkable: true
                        Accessible.onCheckableChanged: Accessible.checkable = true
                        width: (segments.width - 6) / 3
                        height: segments.height
                        checkable: false
                        checked: selected
                        hoverEnabled: true
                        onClicked: if (!selected && typeof root.changeCallback === "function")
                                       root.changeCallback(modelData.value)
                        background: Rectangle {
                            radius: 8
                            color: segment.selected ? Material.primary
                                 : segment.hovered ? WidgetPalette.withAlpha(Material.primary, 0.08)
                                 : "transparent"
                            Behavior on color { ColorAnimation { duration: 150 } }
                        }
                        contentItem: Item {
                            Row {
                                anchors.centerIn: parent
                                spacing: 6
                                PanelIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 16
                                    height: 16
                                    name: "receipt"
                                    color: segment.selected ? "#FFFFFF" : WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                                }
                                Label {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: segment.modelData.label
                                    font.pixelSize: 14
                                    font.weight: segment.selected ? Font.DemiBold : Font.Normal
                                    color: segment.selected ? "#FFFFFF"
                                                            : WidgetPalette.onSurface(root.dark)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
