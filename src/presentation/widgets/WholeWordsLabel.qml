import QtQuick
import QtQuick.Controls

// A label that wraps between words and never inside one: a word wider than the label (a long
// name on a phone's narrow tile) is drawn smaller, down to `smallestSize`, until it fits.
Label {
    id: label
    // The size the text is drawn at while every word fits.
    property int fullSize: 15
    property int smallestSize: 9
    readonly property real widestWord: {
        let widest = 0
        for (const word of text.split(/\s+/))
            widest = Math.max(widest, wordMetrics.advanceWidth(word))
        return widest
    }
    // A pixel to spare: glyphs do not grow exactly in step with the size.
    font.pixelSize: width > 1 && widestWord > width
                    ? Math.max(smallestSize, Math.floor(fullSize * (width - 1) / widestWord))
                    : fullSize
    wrapMode: Text.Wrap

    FontMetrics {
        id: wordMetrics
        font.family: label.font.family
        font.weight: label.font.weight
        font.pixelSize: label.fullSize
    }
}
