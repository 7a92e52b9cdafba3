#pragma once
// What a button tells a screen reader or a desktop test tool. Qt Quick's own accessible item
// (Qt 6.4) reports a disabled button as enabled and focusable, so that a screen reader offers
// a button that does nothing when pressed (the organisation log-out while data waits to be
// uploaded, say). Every button (`AbstractButton` and what derives from it) gets this interface
// instead: the same role, name, states, children and actions, but disabled and not focusable
// while the button is disabled, and no action while a tap could not reach it (disabled, hidden,
// under a modal layer or a screen cover: accessible_reach.h). A button that turns disabled or
// enabled (ours whenever its action goes or comes) tells the reader, as Qt Quick's do not.

namespace kelvu {

// Safe to call again.
void installButtonAccessibility();

}  // namespace kelvu
