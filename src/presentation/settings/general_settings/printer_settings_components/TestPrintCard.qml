import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets

// One sample receipt of the test print: what it holds, and its print button.
SettingsCard {
    id: root
    property bool wide: false
    property string title: ""
    property string subtitle: ""
    property string buttonText: ""
    // [[label, amount], ...]: fixed preview texts.
    property var previewLines: []
    property bool printing: false
    property bool canPrint: false
    signal printRequested()

    padding: wide ? 20 : 16

    Column {
        width: parent.width
        spacing: 12

        RowLayout {
            width: parent.width
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 10
                color: WidgetPalette.withAlpha(Material.primary, 0.12)
                PanelIcon {
                    anchors.centerIn: parent
                    name: "language"
                    color: WidgetPalette.accentText(Material.theme === Material.Dark)
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: root.title
                    font.pixelSize: root.wide ? 16 : 15
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    color: WidgetPalette.onSurface(root.dark)
                }
                Label {
                    Layout.fillWidth: true
                    text: root.subtitle
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                }
            }
        }

        Rectangle {
            width: parent.width
            height: preview.implicitHeight + 20
            radius: 8
            color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.08)
            Column {
                id: preview
                anchors.fill: parent
                anchors.margins: 10
                spacing: 6
                Repeater {
                    model: root.previewLines
                    delegate: RowLayout {
                        required property var modelData
                        width: preview.width
                        spacing: 8
                        Label {
                            Layout.fillWidth: true
                            text: modelData[0]
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: WidgetPalette.onSurface(root.dark)
                        }
                        Label {
                            text: modelData[1]
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            color: WidgetPalette.onSurface(root.dark)
                        }
                    }
                }
            }
        }

        CustomFilledButton {
            id: button
            objectName: root.objectName + "Button"
            width: parent.width
            height: root.wide ? 46 : 42
            pressAction: root.canPrint && !root.printing ? function() { root.printRequested() } : null
            Item {
                implicitWidth: root.printing ? 24 : content.implicitWidth
                implicitHeight: 24
                BusyIndicator {
                    objectName: root.objectName + "Spinner"
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    visible: root.printing
                    running: visible
                    Material.accent: "#FFFFFF"
                }
                Row {
                    id: content
                    visible: !root.printing
                    anchors.centerIn: parent
                    spacing: 8
                    SvgGenImage {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        path: "assets/icons/print.svg"
                        color: button.enabled ? "#FFFFFF" : WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.buttonText
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }
}
