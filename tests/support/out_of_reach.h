#pragma once
// What a person cannot reach on a window as it stands: a control or a text that the window's
// edge cuts, that a box which does not scroll cuts, or that something drawn after it covers.

#include <QQuickWindow>
#include <QStringList>

namespace kelvu::test {

// One line per fault, empty when every shown control and text is whole and uncovered:
// - a control (button, field, drop-down, switch, slider) or a text reaching past the window's
//   edge, or cut by a box that clips without scrolling;
// - a text under anything painted after it (a fill, a text, a picture or an icon), or a control
//   whose middle, or a quarter of it, is under such a thing.
// Things are compared within their own layer: the page, or one popup (a dialog over the page
// covers it on purpose). A notice, over every layer, may cover what a modal dialog shuts off and
// what lies in a view that scrolls, but not a control or a text that stays put (a header's
// button, a sync button, a search field, a title, a table's headings) nor the control it
// answers. What a scrolling view shows only in part is scrolled, not cut, and is left alone.
QStringList outOfReach(QQuickWindow& window);

// What a person presses that a notice of the window lies over, one line each: a control, or a
// press area a screen reader offers as a button (a tile), of the page or of the dialog in front.
// What lies in a view that scrolls, below the rows at its top as high as the notices, is left
// out: it can be scrolled up from under them.
QStringList pressedUnderNotices(QQuickWindow& window);

// The notices of the window that do not stand wholly inside it, one line each.
QStringList noticesPastTheWindow(QQuickWindow& window);

// Fails the running test with the faults of outOfReach(), naming the picture `name`.
void expectInReach(QQuickWindow& window, const QString& name);

}  // namespace kelvu::test
