#pragma once
// Texts a person cannot read: cut with "…" (or by a line limit), wrapped onto more lines than
// their box shows, or too faint against what is behind them.

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include "support/contrast.h"

namespace kelvu::test {

// The visible texts under `root` that are cut, each as "<text> (<objectName or parent's>)".
QStringList cutTexts(QQuickItem* root);

// The visible texts under `root` that a clipping view (a table that scrolls sideways) cuts at
// its left or right edge as it stands: partly shown, partly beyond the edge.
QStringList textsCutAtTheEdge(QQuickItem* root);

// Where a text item paints its lines, in its own coordinates: as wide and high as its lines,
// placed in its box by its alignment (a short text in a wide box paints only part of it, and a
// text too long for its box runs past it).
QRectF paintedTextBox(const QQuickItem* item);

// The visible texts under `root` that do not fit where they stand, each as "<text> (<where>)
// <how>": a text painted wider or taller than its own box ("wider than its box"), or past the
// button or the drawn box (a cell, a badge, a card) it lies in ("outside its button", "outside
// its box"), or a wrapped text that breaks a word of it across two lines ("breaks <word>"). A
// text cut short on purpose ("…") is cutTexts' to name.
QStringList spilledTexts(QQuickItem* root);

// The texts of `window` that `picture` (the window as grabbed) shows against their background
// at a contrast below 4.5:1, each as "<text> (<where>) 2.6:1 #rrggbb on #rrggbb". The
// background is the colour most of the text's box shows; the text's colour is its own, laid
// over that with the opacity it is drawn at. Not counted: texts of disabled controls, the
// placeholder of an empty field, texts under a dialog's dimmed backdrop or another filled
// rectangle drawn over them, and a text whose `contrastWaived` property is true (colours it
// must keep). A window drawn by Qt's software scene graph, which leaves out shader effects,
// gives none.
QStringList faintTexts(QQuickWindow& window, const QImage& picture);

// The same for the tinted icons (SvgGenImage with a colour) that stand out from the ring of
// pixels around them by less than 3:1, each as "icon <path> (<where>) 2.2:1 ...", with the
// same exceptions.
QStringList faintIcons(QQuickWindow& window, const QImage& picture);

}  // namespace kelvu::test
