import QtQuick

// The printer settings panel where it is built; until then nothing, and the card that holds
// it stays hidden. The panel takes the slot's width and gives it its height.
Loader {
    id: root
    objectName: "printerSettingsSlot"
    readonly property bool available: status === Loader.Ready
    source: "qrc:/presentation/settings/general_settings/printer_settings_components/PrinterSettingsWidget.qml"
    height: item ? item.implicitHeight : 0
}
