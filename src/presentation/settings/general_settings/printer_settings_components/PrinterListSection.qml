import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.PrinterSettings

// The installed printers, listed when the block first shows and on every refresh; a tap
// chooses the receipt printer. The highlight follows the settings holder's choice.
SettingsCard {
    id: root
    objectName: "printerListSection"
    readonly property bool wide: width >= 800
    readonly property real rowHeight: wide ? 56 : 48
    readonly property int maxRows: wide ? 6 : 5
    readonly property var settings: app.settingsPageBloc
    readonly property alias listState: listState

    padding: wide ? 24 : 16

    PrinterListState {
        id: listState
        Component.onCompleted: load()
    }

    Column {
        width: parent.width
        spacing: root.wide ? 16 : 12

        SectionHeader {
            width: parent.width
            wide: root.wide
            icon: "assets/icons/print.svg"
            title: S.selectPrinter
            subtitle: S.chooseYourReceiptPrinter
            RoundButton {
                objectName: "refreshPrinters"
                width: 40
                height: 40
                flat: true
                padding: 0
                ToolTip.visible: hovered
                ToolTip.text: S.refresh
                Accessible.name: S.refresh
                onClicked: listState.load()
                PanelIcon {
                    anchors.centerIn: parent
                    name: "refresh"
                    color: WidgetPalette.accentText(Material.theme === Material.Dark)
                }
            }
        }

        Item {
            objectName: "printersLoading"
            visible: listState.loading
            width: parent.width
            height: 120
            BusyIndicator {
                anchors.centerIn: parent
                running: parent.visible
            }
        }

        // A listing that failed is said, above what is left of the list.
        Label {
            objectName: "printersFailure"
            visible: !listState.loading && listState.failure !== ""
            width: parent.width
            wrapMode: Text.Wrap
            text: visible ? S.printersNotListed(listState.failure) : ""
            font.pixelSize: 14
            color: WidgetPalette.readable(WidgetPalette.red, root.dark)
        }

        Rectangle {
            objectName: "noPrinters"
            visible: !listState.loading && listState.printers.length === 0
            width: parent.width
            height: emptyColumn.implicitHeight + 48
            radius: 10
            color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.08)
            border.width: 1
            border.color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.3)
            Column {
                id: emptyColumn
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 8
                PanelIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 40
                    name: "printer_off"
                    color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: S.noPrintersFound
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: WidgetPalette.onSurface(root.dark)
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: S.makeSureYourPrinterIsConnected
                    font.pixelSize: 13
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                }
            }
        }

        Rectangle {
            objectName: "printerCard"
            visible: !listState.loading && listState.printers.length > 0
            width: parent.width
            height: Math.max(1, Math.min(listState.printers.length, root.maxRows)) * root.rowHeight
            radius: 10
            clip: true
            color: "transparent"
            border.width: 1
            border.color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.3)

            ListView {
                id: printerList
                objectName: "printerList"
                anchors.fill: parent
                anchors.margins: 1
                model: listState.printers
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    policy: listState.printers.length > root.maxRows ? ScrollBar.AlwaysOn
                                                                     : ScrollBar.AsNeeded
                }
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    required property int index
                    readonly property bool selected: root.settings !== null
                                                     && modelData.name === root.settings.printer
                    objectName: "printerRow_" + modelData.name
                    // Read out as shown; the chosen one says so. A reader hears the row's own
                    // checked state; not checkable, so a tap does not flip it, the settings do.
                    // When a reader connects, the row writes its own checkable (false) over the
                    // declared one: kept true.
                    Accessible.name: modelData.model ? modelData.name + ", " + modelData.model
                                                     : modelData.name
                    Accessible.checkable: true
                    Accessible.onCheckableChanged: Accessible.checkable = true
                    checked: row.selected
                    width: printerList.width
                    height: root.rowHeight
                    padding: 0
                    onClicked: root.settings.changePrinter(modelData.name, modelData.model)
                    background: Rectangle {
                        color: row.selected ? WidgetPalette.withAlpha(Material.primary, 0.1)
                             : row.hovered ? WidgetPalette.withAlpha(WidgetPalette.grey, 0.08)
                             : "transparent"
                        Rectangle {
                            visible: row.index > 0
                            width: parent.width
                            height: 1
                            color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.2)
                        }
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        PanelIcon {
                            Layout.leftMargin: 16
                            name: "assets/icons/print.svg"
                            color: row.selected ? WidgetPalette.accentText(Material.theme === Material.Dark) : WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                Layout.fillWidth: true
                                text: row.modelData.name
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: 14
                                font.weight: row.selected ? Font.DemiBold : Font.Medium
                                color: WidgetPalette.onSurface(root.dark)
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: row.modelData.model !== ""
                                text: row.modelData.model
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: 12
                                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                            }
                        }
                        Rectangle {
                            objectName: "selectedBadge"
                            visible: row.selected
                            Layout.rightMargin: 16
                            width: 22
                            height: 22
                            radius: 11
                            color: Material.primary
                            PanelIcon {
                                anchors.centerIn: parent
                                width: 14
                                height: 14
                                name: "check"
                                color: "#FFFFFF"
                            }
                        }
                    }
                }
            }
        }
    }
}
