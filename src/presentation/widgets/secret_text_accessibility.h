#pragma once
// What a password field or a PIN entry shows a screen reader or a desktop test tool: the field,
// its name and where its cursor is, but never what was typed. Qt Quick's own accessible text
// input gives the typed text whatever its echo mode, in its text and in every change it
// announces; a text input whose echo mode hides its text (`TextInput.Password`, `NoEcho`, …)
// gets this one instead, whose text is one mask character per character typed (none for
// `NoEcho`).
//
// Qt Quick also empties such a field's `Accessible.name` when the accessibility layer comes on
// after the field was made, so a secret field names itself through a property of its own,
// `accessibleName`, when it has one.
//
// The echo mode is read when the accessibility layer first meets the field: a field that shows
// its text then and hides it later keeps Qt Quick's interface.

namespace kelvu {

// Safe to call again.
void installSecretTextAccessibility();

}  // namespace kelvu
