#pragma once
// Keys delivered to a window with the times the window system gives them, so that a test says
// who types: a person (a key every 150 ms or so) or a barcode scanner (a key every few ms, then
// Enter). The application's key gate tells the two apart by these times, which run on across
// windows, and holds a person's last keys back for a scanner's interval before they reach their
// control: a test that types and then looks at the control waits for keysHandedOn().

#include <QString>
#include <Qt>

class QWindow;

namespace kelvu::test {

// One key pressed and let go, `gapMs` after the previous one.
void keyAt(QWindow* window, int key, const QString& text, unsigned long gapMs,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Ends once the keys have reached their control.
void typeAsAPerson(QWindow* window, const QString& text);
// A pause, the code at a scanner's pace, then Enter.
void scanAsAScanner(QWindow* window, const QString& code);
// Waits until the application's key gate holds no key back (every key typed so far has reached
// its control, or was a scan's) and the state holders are idle (what the keys set off is done).
// False when a key is still held, or they are still busy, after the wait.
bool keysHandedOn();
// The key a digit of the numeric keypad arrives as (with Qt::KeypadModifier): the digit with Num
// Lock on, the move printed under it with Num Lock off.
Qt::Key keypadKey(int digit, bool numLock);

}  // namespace kelvu::test
