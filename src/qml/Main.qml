import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

ApplicationWindow {
    id: window
    title: "Kelvu"
    width: 1280
    height: 800
    visible: true
    Material.theme: Material.Light
    Material.accent: Material.Indigo
    Material.primary: Material.Indigo

    Page {
        anchors.fill: parent
        ColumnLayout {
            anchors.centerIn: parent
            spacing: 24
            Label {
                text: "Kelvu"
                font.pixelSize: 48
                font.weight: Font.DemiBold
                color: Material.primary
                Layout.alignment: Qt.AlignHCenter
            }
            BusyIndicator {
                running: true
                Layout.alignment: Qt.AlignHCenter
            }
        }
    }
}
