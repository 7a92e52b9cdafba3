import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Imagine.impl as Masks
import Kelvu.Widgets

// A staff member's picture, or the initials on a colour picked from the first name.
Rectangle {
    id: root
    property string firstName: ""
    property string lastName: ""
    property string imageUrl: ""
    property real avatarRadius: 20
    property real cornerRadius: 12
    property real fontSize: 14
    readonly property color avatarColor: WidgetText.avatarColor(firstName, lastName)
    readonly property bool pictureShown: picture.status === Image.Ready

    width: 2 * avatarRadius
    height: 2 * avatarRadius
    radius: cornerRadius
    color: WidgetPalette.withAlpha(avatarColor, 0.2)
    clip: true

    Label {
        objectName: "initials"
        anchors.centerIn: parent
        visible: !root.pictureShown
        text: WidgetText.initials(root.firstName, root.lastName)
        color: WidgetPalette.readable(root.avatarColor, Material.theme === Material.Dark)
        font.bold: true
        font.pixelSize: root.fontSize
    }

    Image {
        id: picture
        anchors.fill: parent
        // Square where no effect is drawn, rather than not shown.
        visible: !Effects.drawn && root.pictureShown
        source: root.imageUrl
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
    }
    // The picture cut to the frame's rounded corners; the mask reads what the picture shows
    // (cropped to the frame), not the whole file.
    ShaderEffectSource {
        id: pictureTexture
        sourceItem: Effects.drawn ? picture : null
        visible: false
    }
    ShaderEffectSource {
        id: frameTexture
        visible: false
        sourceItem: Rectangle {
            width: root.width
            height: root.height
            radius: root.cornerRadius
        }
    }
    Masks.OpacityMask {
        anchors.fill: parent
        visible: Effects.drawn && root.pictureShown
        source: pictureTexture
        maskSource: frameTexture
    }
}
