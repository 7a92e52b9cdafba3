#pragma once
// Screen readers and desktop test tools press a button through its accessible "Press" action.
// Qt Quick's buttons offer that action but do nothing when it comes; this makes every button of
// the application (our own, the toolkit's, those of the toolkit's dialogs) answer it as it
// answers a tap.

namespace kelvu {

// Safe to call again; buttons made before the first call get it too.
void installButtonPressActions();

}  // namespace kelvu
