import QtQuick

// The printer settings panel where it is built; until then nothing, and the card that holds
// it stays hidden.
Loader {
    id: root
    objectName: "printerSettingsSlot"
    readonly property bool available: status === Loader.Ready
    source: "qrc:/presentation/settings/general_settings/printer_settings_components/PrinterSettingsWidget.qml"
    onLoaded: item.width = Qt.binding(function() { return root.width })
    height: item ? item.height : 0
}
