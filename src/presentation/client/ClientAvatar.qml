import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Imagine.impl as Masks
import Kelvu.Clients
import Kelvu.Widgets

// A customer's round avatar: the picture when the customer has one, otherwise the initials in
// a colour picked by the first name. The same customer's avatars on two pages are one shared
// element: it moves from the one to the other when the page changes.
Item {
    id: root
    objectName: "clientAvatar"
    // Reads id, firstName, lastName and avatar ("" without one).
    property var client: ({})
    property real radius: 20

    readonly property string clientId: client && client.id ? String(client.id) : ""
    SharedElement.tag: clientId !== "" ? "client-avatar-" + clientId : ""

    readonly property string firstName: client && client.firstName ? client.firstName : ""
    readonly property string lastName: client && client.lastName ? client.lastName : ""
    readonly property string picture: client && client.avatar ? client.avatar : ""
    readonly property color tone: ClientFormats.avatarColor(firstName)

    implicitWidth: radius * 2
    implicitHeight: radius * 2
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        id: disc
        anchors.fill: parent
        radius: width / 2
        // Opaque, the tint laid over the card: the initials read the same on a grey page or a
        // tinted row as on the card.
        color: WidgetPalette.over(root.tone, 0.2, WidgetPalette.card(Material.theme === Material.Dark))
    }

    Label {
        objectName: "avatarInitials"
        anchors.centerIn: parent
        visible: root.picture === ""
        text: ClientFormats.initials(root.firstName, root.lastName)
        color: WidgetPalette.readable(root.tone, Material.theme === Material.Dark)
        font.pixelSize: root.radius * 0.7
        font.weight: Font.Bold
    }

    Image {
        id: image
        anchors.fill: parent
        // Square where no effect is drawn, rather than not shown.
        visible: !Effects.drawn && root.picture !== "" && status === Image.Ready
        source: root.picture
        asynchronous: true
        cache: true
        fillMode: Image.PreserveAspectCrop
        sourceSize: Qt.size(root.radius * 4, root.radius * 4)
    }
    // The mask reads what the picture shows (cropped to the square), not the whole file.
    ShaderEffectSource { id: imageTexture; sourceItem: Effects.drawn ? image : null; visible: false }
    // The tinted disc is only 20 % opaque: as the mask it would fade the picture to match.
    ShaderEffectSource {
        id: discTexture
        visible: false
        sourceItem: Rectangle {
            width: root.width
            height: root.height
            radius: width / 2
        }
    }
    Masks.OpacityMask {
        anchors.fill: parent
        visible: Effects.drawn && root.picture !== "" && image.status === Image.Ready
        source: imageTexture
        maskSource: discTexture
    }
    BusyIndicator {
        anchors.centerIn: parent
        width: root.radius
        height: root.radius
        visible: root.picture !== "" && image.status === Image.Loading
        running: visible
    }
    ClientIcon {
        anchors.centerIn: parent
        width: root.radius
        height: root.radius
        visible: root.picture !== "" && image.status === Image.Error
        name: "broken_image"
        color: WidgetPalette.readable(root.tone, Material.theme === Material.Dark)
    }
}
