#pragma once
// The control a notice reports on: the one last pressed, or typed into, in the notice's window.
// Notices stack clear of it, so the answer never hides the button that asked.

#include <QQuickItem>
#include <QQuickWindow>

namespace kelvu {

class NoticeCause {
 public:
  // Starts watching the presses and keys of every window; safe to call again.
  static void install();
  // A press that came another way than the mouse, a finger or the keyboard (a screen reader).
  static void pressed(QQuickItem* control);
  // The control last pressed or typed into in `window`, while it is still shown; else null.
  static QQuickItem* lastIn(QQuickWindow* window);
};

}  // namespace kelvu
