import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.Settings
import ".."

// The quick percentage buttons of the custom price form: a chip each, removable, and an add
// chip.
Column {
    id: root
    objectName: "customPricePercentagesSettings"
    readonly property var layouts: app.terminalLayoutBloc
    readonly property bool dark: Material.theme === Material.Dark
    spacing: 12

    Label {
        width: parent.width
        text: S.customPricePercentagesDescription
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.6)
    }

    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: root.layouts.customPricePercentages
            delegate: Rectangle {
                id: chip
                required property var modelData
                required property int index
                objectName: "percentageChip_" + index
                property string label: SettingsActions.percentageLabel(modelData)
                height: 36
                width: chipRow.width + 20
                radius: 18
                color: WidgetPalette.withAlpha(root.Material.primary, 0.06)
                border.width: 1
                border.color: WidgetPalette.withAlpha(root.Material.primary, 0.25)
                Row {
                    id: chipRow
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Label {
                        objectName: "percentageChipLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.label
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: WidgetPalette.onSurface(root.dark)
                    }
                    AbstractButton {
                        objectName: "deletePercentage"
                        text: S.delete_ + " " + chip.label
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        hoverEnabled: true
                        onClicked: root.layouts.removeCustomPricePercentage(chip.modelData)
                        background: Rectangle {
                            radius: 10
                            color: parent.hovered ? WidgetPalette.withAlpha(WidgetPalette.red, 0.15)
                                                  : WidgetPalette.withAlpha(WidgetPalette.grey, 0.2)
                        }
                        contentItem: Item {
                            SettingsIcon {
                                anchors.centerIn: parent
                                width: 12
                                height: 12
                                name: "close"
                                color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.7)
                            }
                        }
                    }
                }
            }
        }
        AbstractButton {
            id: addChip
            objectName: "addPercentage"
            text: S.addPercentage
            height: 36
            width: addRow.width + 24
            hoverEnabled: true
            onClicked: addDialog.openWith(root.layouts.customPricePercentages)
            background: Rectangle {
                radius: 18
                color: WidgetPalette.withAlpha(root.Material.primary, addChip.hovered ? 0.16 : 0.1)
            }
            contentItem: Item {
                Row {
                    id: addRow
                    anchors.centerIn: parent
                    spacing: 6
                    SettingsIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        name: "add"
                        color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: S.addPercentage
                        font.pixelSize: 14
                        font.bold: true
                        color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
                    }
                }
            }
        }
    }

    AddPercentageDialog { id: addDialog }
}
