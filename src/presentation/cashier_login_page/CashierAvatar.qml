import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets

// A cashier's photo, or the initials on a light primary circle.
Rectangle {
    id: avatar
    property var cashier: ({})
    implicitWidth: 48
    implicitHeight: 48
    Layout.preferredWidth: 48
    Layout.preferredHeight: 48
    radius: 24
    clip: true
    color: WidgetPalette.withAlpha(avatar.Material.primary, 0.15)
    Label {
        anchors.centerIn: parent
        visible: photo.status !== Image.Ready
        text: avatar.cashier.initials || ""
        font.pixelSize: 17
        font.bold: true
        color: WidgetPalette.accentText(avatar.Material.theme === Material.Dark)
    }
    Image {
        id: photo
        anchors.fill: parent
        source: avatar.cashier.avatarPath ? WidgetText.mediaUrl(avatar.cashier.avatarPath) : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        visible: status === Image.Ready
    }
}
