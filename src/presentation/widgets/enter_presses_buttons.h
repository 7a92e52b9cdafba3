#pragma once
// Return and the keypad's Enter press the button that has the keyboard, as Space does: a person
// at a till presses Return on the focused answer, as on every desktop, while the toolkit's
// buttons (its check boxes, switches, tiles and menu items too) take Space only. The key reaches
// the focused button as a Space, press and release, so the button goes down, comes up and acts
// exactly as it does for Space. It is taken where Space would be, past the key gate and the
// passcode lock's guard: a scan's Enter, which the gate keeps, and a key under the lock, which
// the guard drops, press nothing.
//
// Only the focused button is asked: a text field or a form that confirms on Return never sees a
// difference, nor does a shortcut with Control, Shift or Alt. A button that does something of
// its own with Return (a Keys handler that takes it) keeps doing that instead. The Enter that
// ends keys typed quickly (KeyGate::codeEnds: a scanner too slow for the gate, say) belongs to
// those keys and presses nothing; that of a scanner's keys typed into a control never gets here.

#include <QList>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QQuickItem;
class QWindow;

namespace kelvu {

class EnterPressesButtons : public QObject {
 public:
  // The one of the application, for every window; safe to call again.
  static void install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool press(QQuickItem* button, QKeyEvent& enter);
  bool release(QQuickItem* button, QKeyEvent& enter);
  // Sends a key of our own past this filter; whether the button took it.
  bool sendPast(QQuickItem* button, QKeyEvent& key);

  bool m_sending = false;
  // Buttons whose Return went down as a Space: their Return comes up as one too.
  QList<QPointer<QQuickItem>> m_down;
  // The window whose next Enter ends a code typed quickly.
  QPointer<QWindow> m_codeEnds;
};

}  // namespace kelvu
