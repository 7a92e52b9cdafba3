#pragma once
// Readers of a state field that holds the outcome of the last remote call: none while no call
// has ended (or one runs), else the failure or the value.

#include <QString>
#include <optional>

#include "core/value_text.h"
#include "domain/core/network_exception.h"

namespace kelvu {

template <typename T>
using NetworkOutcome = std::optional<NetworkResult<T>>;

template <typename T>
QString outcomeText(const NetworkOutcome<T>& outcome) {
  if (!outcome) return QStringLiteral("null");
  return outcome->isOk() ? valueText(outcome->value()) : outcome->error().toString();
}

// The failure's user-facing message; empty when there is none.
template <typename T>
QString outcomeFailureMessage(const NetworkOutcome<T>& outcome) {
  return outcome && outcome->hasError() ? outcome->error().message() : QString();
}

template <typename T>
T outcomeValueOr(const NetworkOutcome<T>& outcome, T fallback) {
  return outcome && outcome->isOk() ? outcome->value() : std::move(fallback);
}

}  // namespace kelvu
