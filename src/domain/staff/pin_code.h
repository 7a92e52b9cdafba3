#pragma once
// Rules for the cashiers' local PINs.

#include <QString>

namespace kelvu {

// Exactly four ASCII digits: no other script's digits, no blanks.
bool isWellFormedPin(const QString& pin);

// Whether an entered PIN equals the stored one, in a time that does not depend on where the two
// first differ.
bool pinsMatch(const QString& entered, const QString& stored);

}  // namespace kelvu
