pragma Singleton
import QtQuick

// Colours of the application's light and dark themes that the controls need beside the
// Material style's own.
QtObject {
    readonly property color green: "#1B8834"
    readonly property color red: "#F44336"
    // The red of a filled button for an action that cannot be undone: white text reads on it at
    // 4.5:1, as on the application green.
    readonly property color redFill: "#D32F2F"
    // The blue-grey of a filled "No" beside it, with white text at 4.5:1.
    readonly property color blueGreyFill: "#546E7A"
    readonly property color blueGrey: "#607D8B"
    readonly property color grey: "#9E9E9E"

    function card(dark) { return dark ? "#3C3C3C" : "#FFFFFF" }
    function surface(dark) { return dark ? "#1F1F1F" : "#FFFFFF" }
    function onSurface(dark) { return dark ? "#FFFFFF" : "#000000" }
    function scaffold(dark) { return dark ? "#2D2D2D" : "#DDE2E5" }
    function disabled(dark) { return dark ? Qt.rgba(1, 1, 1, 0.38) : Qt.rgba(0, 0, 0, 0.38) }
    function divider() { return Qt.rgba(0.62, 0.62, 0.62, 0.5) }
    function hint() { return grey }
    // What dims the window behind a dialog: dark in both themes, so that a dark dialog does
    // not sit on a washed-out page.
    function scrim(dark) { return dark ? Qt.rgba(0, 0, 0, 0.6) : Qt.rgba(0, 0, 0, 0.45) }
    // The tones that badges, chips, pills and avatars are tinted with.
    readonly property color orange: "#FB8C00"
    readonly property color blue: "#1E88E5"
    // Every tone the screens tint a badge, chip or pill with (roles, stock, states).
    readonly property var tones: [green, red, orange, blue, blueGrey, grey, "#EF6C00",
        "#FFA000", "#5E35B1", "#3B82F6", "#4CAF50"]
    // The 18 colours an avatar's initials are drawn in, picked from the name.
    readonly property var avatarTones: ["#F44336", "#E91E63", "#9C27B0", "#673AB7", "#3F51B5",
        "#2196F3", "#03A9F4", "#00BCD4", "#009688", "#4CAF50", "#8BC34A", "#CDDC39", "#FFEB3B",
        "#FFC107", "#FF9800", "#FF5722", "#795548", "#607D8B"]

    // How strongly a tone tints the fill of a badge, chip or avatar: more in the dark theme,
    // where a faint tint would not show.
    function tintAlpha(dark) { return dark ? 0.24 : 0.14 }
    function tint(tone, dark) { return withAlpha(tone, tintAlpha(dark)) }
    // The tints text in a tone may sit on: the badges' and the avatars' (a fifth of the tone).
    readonly property var tintAlphas: [0.12, 0.2, 0.3]

    // Text and icons in `tone` on the theme's card, surface and page colours and on tints of
    // the tone over them, moved towards white (dark theme) or black (light theme) until they
    // stand out from each of them by a contrast of 4.5:1 at least (or `minimum`: 3:1 will do
    // for an icon, a shape seen whole).
    function readable(tone, dark, minimum) {
        const least = minimum === undefined ? 4.6 : minimum
        const key = String(tone) + (dark ? "d" : "l") + least
        if (readableCache[key] !== undefined) return readableCache[key]
        const base = Qt.lighter(tone, 1.0)
        const grounds = []
        for (const ground of [card(dark), surface(dark), scaffold(dark)]) {
            grounds.push(Qt.lighter(ground, 1.0))
            for (const alpha of tintAlphas) grounds.push(over(base, alpha, ground))
        }
        const target = dark ? 1 : 0
        let found = Qt.rgba(target, target, target, 1)
        for (let step = 0; step <= 20; ++step) {
            const t = step / 20
            const c = Qt.rgba(base.r + (target - base.r) * t, base.g + (target - base.g) * t,
                              base.b + (target - base.b) * t, 1)
            let worst = 99
            for (const g of grounds) worst = Math.min(worst, contrast(c, g))
            // Whole 8-bit channels: a colour animated towards it ends exactly on it.
            if (worst >= least) {
                found = Qt.rgba(Math.round(c.r * 255) / 255, Math.round(c.g * 255) / 255,
                                Math.round(c.b * 255) / 255, 1)
                break
            }
        }
        readableCache[key] = found
        return found
    }
    // The application green as text and icons (links, outlined buttons, chips).
    function accentText(dark) { return readable(green, dark) }
    // Secondary text (notes, captions, times, the version line): the grey, as dark (light
    // theme) or as light (dark theme) as it must be to read on the theme's grounds.
    function secondaryText(dark) { return readable(grey, dark) }
    // Icons beside secondary text, or standing for something missing (an empty list, a picture
    // that did not load): the grey as far as an icon needs to be seen.
    function secondaryIcon(dark) { return readable(grey, dark, 3.2) }
    property var readableCache: ({})

    // `fg` with the opacity `alpha` laid over the opaque `bg`.
    function over(fg, alpha, bg) {
        const f = Qt.lighter(fg, 1.0)
        const b = Qt.lighter(bg, 1.0)
        return Qt.rgba(f.r * alpha + b.r * (1 - alpha), f.g * alpha + b.g * (1 - alpha),
                       f.b * alpha + b.b * (1 - alpha), 1)
    }
    function luminance(c) {
        const col = Qt.lighter(c, 1.0)
        const lin = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * lin(col.r) + 0.7152 * lin(col.g) + 0.0722 * lin(col.b)
    }
    function contrast(a, b) {
        const la = luminance(a)
        const lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }

    // Accepts a colour or a colour text.
    function withAlpha(c, alpha) {
        const col = Qt.lighter(c, 1.0)
        return Qt.rgba(col.r, col.g, col.b, alpha)
    }
}
