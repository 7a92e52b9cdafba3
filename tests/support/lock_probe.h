#pragma once
// Tries to get past the passcode lock in the real root view: locks the till one of the ways a
// cashier's till locks, over whatever is open, then does to everything beneath it all that the
// accessibility bus lets a screen reader do, clicks at the controls of what is open, types,
// scans and presses the hotkeys, and says what changed. The PIN opens it again.

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <functional>

namespace kelvu::test {

class ShellWindow;

enum class LockWay { button, hotkey, timer };
const char* lockWayName(LockWay way);

// The visible popups of the window (dialogs, drawers, menus) with their positions, and the
// routes shown: what a cashier sees open.
QString openOnScreen(ShellWindow& window);

// Every row of the tables of a sale, a customer's ledger, the staff and their shifts, and the
// settings store's entries, as text.
QString storedState(ShellWindow& window);

// Locks by `way`; tries every action, text and focus call of the accessibility bus on every item
// beneath the lock, and walks the tree a reader walks; sends clicks at `targets`, keys, a scanned
// code and the sales hotkeys; and compares what is stored, typed and open with before. Then types
// `pin` on the lock's pad and compares again: what was open is open again, and nothing was
// stored or typed. Empty when all held, else what differed.
QString pokeThroughTheLock(ShellWindow& window, LockWay way, const QList<QQuickItem*>& targets,
                           const QString& pin);

}  // namespace kelvu::test
