#pragma once
// Keys delivered to a window with the times the window system gives them, so that a test says
// who types: a person (a key every 150 ms or so) or a barcode scanner (a key every few ms, then
// Enter). The sales screen tells the two apart by these times, which run on across windows.

#include <QString>
#include <Qt>

class QWindow;

namespace kelvu::test {

// One key pressed and let go, `gapMs` after the previous one.
void keyAt(QWindow* window, int key, const QString& text, unsigned long gapMs,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void typeAsAPerson(QWindow* window, const QString& text);
// A pause, the code at a scanner's pace, then Enter.
void scanAsAScanner(QWindow* window, const QString& code);
// The key a digit of the numeric keypad arrives as (with Qt::KeypadModifier): the digit with Num
// Lock on, the move printed under it with Num Lock off.
Qt::Key keypadKey(int digit, bool numLock);

}  // namespace kelvu::test
