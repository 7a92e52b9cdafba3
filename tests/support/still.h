#pragma once
// Whether what a window shows has come to rest after a change (a resize, a theme or language
// switch, a page pushed, a dialog opened), for a picture or a click: layouts polished, no page
// stack moving, every popup fully open, no picture or page still loading, no list still
// flicking, and every finite animation, transition and animated property (a Behavior) at its
// end. Animations that run for ever (a spinner, a skeleton's shimmer) do not count.

#include <QQuickWindow>
#include <QString>
#include <chrono>

namespace kelvu::test {

// What still moves in the window, or an empty text when it is at rest.
QString stillMoving(QQuickWindow* window);
inline bool still(QQuickWindow* window) { return stillMoving(window).isEmpty(); }

// Processes events until the window is at rest; false, with a test failure naming what still
// moves, after `timeout`.
bool waitStill(QQuickWindow* window,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(30000));

}  // namespace kelvu::test
