#pragma once
// Screen readers and desktop test tools press a button through its accessible "Press" action.
// Qt Quick's buttons offer that action but do nothing when it comes; this makes every button of
// the application (our own, the toolkit's, those of the toolkit's dialogs) answer it as it
// answers a tap.

class QQuickItem;

namespace kelvu {

// Safe to call again; buttons made before the first call get it too.
void installButtonPressActions();

// Presses the button as a tap would, if a tap could reach it (accessible_reach.h): a checkable
// one changes first (a checked one of an exclusive set stays checked), then says it was clicked.
void pressLikeATap(QQuickItem* button);

}  // namespace kelvu
