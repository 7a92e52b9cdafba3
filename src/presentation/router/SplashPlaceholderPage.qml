import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The first page while the sign-in feature is not built: the name and a progress indicator.
Page {
    id: page
    property var route
    objectName: "page_" + (route ? route.name : "")
    background: Rectangle { color: app.theme.theme.scaffoldBackground }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 24
        Image {
            source: "qrc:/assets/icons/kelvu_logo.svg"
            sourceSize: Qt.size(96, 96)
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: "Kelvu"
            font.pixelSize: Math.min(64, page.width / 8)
            font.weight: Font.Bold
            color: app.theme.theme.primary
            Layout.alignment: Qt.AlignHCenter
        }
        BusyIndicator {
            running: true
            Material.accent: app.theme.theme.primary
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
