import QtQuick
import QtQuick.Controls.Material.impl

// A Material elevation shadow under an item, used as its layer effect (elevations 0–6).
// The item and its shadow are drawn into one texture, so the shadow never shows through a
// fading item. That texture is sampled smoothly: sampled pixel for pixel, an item at a
// half-pixel place (a dialog centred in a window of odd height, a button half a pixel wide)
// split its rows differently in the two halves of the drawn square, leaving an unrounded
// sliver of the item above one end and below the other.
Item {
    id: effect
    // Set by the layer: the item's texture.
    property var source
    property int elevation: 2
    readonly property Item sourceItem: source ? source.sourceItem : null

    // Each elevation is three shadows: the key light's, its penumbra's and the ambient one's.
    readonly property var levels: [
        [{offset: 0, blur: 0, spread: 0}, {offset: 0, blur: 0, spread: 0}, {offset: 0, blur: 0, spread: 0}],
        [{offset: 1, blur: 3, spread: 0}, {offset: 1, blur: 1, spread: 0}, {offset: 2, blur: 1, spread: -1}],
        [{offset: 1, blur: 5, spread: 0}, {offset: 2, blur: 2, spread: 0}, {offset: 3, blur: 1, spread: -2}],
        [{offset: 1, blur: 8, spread: 0}, {offset: 3, blur: 4, spread: 0}, {offset: 3, blur: 3, spread: -2}],
        [{offset: 2, blur: 4, spread: -1}, {offset: 4, blur: 5, spread: 0}, {offset: 1, blur: 10, spread: 0}],
        [{offset: 3, blur: 5, spread: -1}, {offset: 5, blur: 8, spread: 0}, {offset: 1, blur: 14, spread: 0}],
        [{offset: 3, blur: 5, spread: -1}, {offset: 6, blur: 10, spread: 0}, {offset: 1, blur: 18, spread: 0}]
    ]
    readonly property var level: levels[Math.max(0, Math.min(elevation, levels.length - 1))]
    readonly property var strengths: [0.2, 0.14, 0.12]

    Item {
        // Room for the widest shadow around the item.
        readonly property int margin: 40
        x: -margin
        y: -margin
        width: effect.width + 2 * margin
        height: effect.height + 2 * margin
        layer.enabled: true
        layer.smooth: true

        Repeater {
            model: 3
            BoxShadow {
                required property int index
                offsetY: effect.level[index].offset
                blurRadius: effect.level[index].blur
                spreadRadius: effect.level[index].spread
                color: Qt.rgba(0, 0, 0, effect.strengths[index])
                source: effect.sourceItem
            }
        }

        ShaderEffect {
            property var source: effect.source
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            width: effect.width
            height: effect.height
        }
    }
}
