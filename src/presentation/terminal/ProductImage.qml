import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Imagine.impl as Masks
import Kelvu.Widgets

// A product or category picture covering its box: a grey picture icon while it loads, a photo
// icon when it cannot be loaded. Corners are rounded as asked.
Item {
    id: root
    property string source: ""
    property real radius: 0
    // Which corners are rounded: the top ones, the left ones, or all.
    property string roundedCorners: "top"
    // The failure and loading places tinted with this colour (transparent: grey).
    property color tint: "transparent"
    property real iconSize: 36
    // The shop's stand-in picture for a record without one: in the dark theme it is muted
    // towards the page, where its pale face would outshine every real picture.
    property bool placeholder: false
    readonly property bool tinted: tint.a > 0

    // The place and the picture are cut to the corners together, so that neither the grey
    // place nor the photo shows a corner the tile does not have (square where no effect is
    // drawn, rather than not shown).
    Item {
        id: content
        anchors.fill: parent
        layer.enabled: Effects.drawn
        layer.effect: Masks.OpacityMask { maskSource: maskTexture }
        Rectangle {
            anchors.fill: parent
            color: root.tinted ? WidgetPalette.withAlpha(root.tint, 0.08)
                               : WidgetPalette.withAlpha(WidgetPalette.grey, 0.12)
        }
        Image {
            id: image
            objectName: "productImage"
            anchors.fill: parent
            source: root.source
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: true
            smooth: true
            sourceSize.width: Math.max(64, root.width * 1.5)
        }
        Rectangle {
            objectName: "placeholderMute"
            anchors.fill: parent
            visible: root.placeholder && root.Material.theme === Material.Dark
            color: WidgetPalette.scaffold(true)
            opacity: 0.7
        }
    }
    Item {
        id: mask
        anchors.fill: parent
        visible: false
        Rectangle { anchors.fill: parent; radius: root.radius }
        Rectangle {
            visible: root.roundedCorners !== "all" && root.radius > 0
            x: root.roundedCorners === "left" ? parent.width / 2 : 0
            y: root.roundedCorners === "top" ? parent.height / 2 : 0
            width: root.roundedCorners === "left" ? parent.width / 2 : parent.width
            height: root.roundedCorners === "top" ? parent.height / 2 : parent.height
        }
    }
    ShaderEffectSource { id: maskTexture; sourceItem: Effects.drawn ? mask : null; visible: false }

    SvgGenImage {
        objectName: image.status === Image.Error ? "imageFailed" : "imageLoading"
        anchors.centerIn: parent
        visible: image.status !== Image.Ready
        width: root.iconSize
        height: root.iconSize
        path: ":/presentation/terminal/icons/" + (image.status === Image.Error ? "photo" : "image") + ".svg"
        color: root.tinted ? WidgetPalette.readable(root.tint, Material.theme === Material.Dark, 3.2)
                           : WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
    }
}
