#pragma once
// The control that takes the keyboard is scrolled into view. A keyboard user moves through a
// long page (the settings, a form in a dialog) with Tab, and Qt Quick's scrolling areas do not
// follow the focus: a focused control below the fold would take Space or Return unseen. Each
// scrolling area the control lies in, from the innermost out, moves the least that shows the
// control whole, with a little room around it (its top, if it is taller than the area and out
// of sight; shown in part, such a control stays where it is). The keyboard's moves count (Tab,
// Shift+Tab, a shortcut) and the program's own (a dialog that gives the keyboard back to the
// control it was opened from); a press of the pointer does not, as it lands on what the person
// sees.

#include <QObject>

class QQuickItem;

namespace kelvu {

class FocusInView : public QObject {
 public:
  // The one of the application, for every window; safe to call again.
  static void install();
  // Scrolls each scrolling area that holds the item so that it shows it.
  static void reveal(QQuickItem* item);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kelvu
