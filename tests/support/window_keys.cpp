/*
 * Sends made-up key events straight to a window, stamped from one shared counter instead of the
 * clock, so the gaps between keys are exact however fast the test runs. keyAt() advances the
 * counter; the helpers for typing and scanning differ in the gaps they pass it.
 */
#include "support/window_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include "presentation/widgets/key_gate.h"
#include "support/async.h"

namespace kelvu::test {

namespace {
unsigned long stamp = 1000000;
}  // namespace

void keyAt(QWindow* window, int key, const QString& text, unsigned long gapMs,
           Qt::KeyboardModifiers modifiers) {
  stamp += gapMs;
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  press.setTimestamp(stamp);
  QCoreApplication::sendEvent(window, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  // The release comes 1 ms after the press but leaves the counter alone, so gaps run from press to
  // press.
  release.setTimestamp(stamp + 1);
  QCoreApplication::sendEvent(window, &release);
}

void typeAsAPerson(QWindow* window, const QString& text) {
  for (const QChar c : text) keyAt(window, c.toUpper().unicode(), QString(c), 150);
  keysHandedOn();
}

bool keysHandedOn() {
  // Keys handed on at once do their work in the state holders behind the control.
  return waitUntil([] { return !KeyGate::instance().holding(); }) && waitIdle();
}

void scanAsAScanner(QWindow* window, const QString& code) {
  keyAt(window, 0, QString(), 200);  // the pause before a scan
  for (const QChar c : code) keyAt(window, c.toUpper().unicode(), QString(c), 4);
  keyAt(window, Qt::Key_Return, QStringLiteral("\r"), 4);
}

Qt::Key keypadKey(int digit, bool numLock) {
  static const Qt::Key moves[] = {Qt::Key_Insert, Qt::Key_End,   Qt::Key_Down,  Qt::Key_PageDown,
                                  Qt::Key_Left,   Qt::Key_Clear, Qt::Key_Right, Qt::Key_Home,
                                  Qt::Key_Up,     Qt::Key_PageUp};
  // Digit 7 with Num Lock off gives moves[7], Key_Home. The digit must lie in 0 to 9, as nothing
  // checks it here.
  return numLock ? Qt::Key(Qt::Key_0 + digit) : moves[digit];
}

}  // namespace kelvu::test
