#pragma once
// The debouncing event handling of state holders: an event runs only after no other event of its
// type arrived for the duration, and a newer one abandons the emissions of an older handler.

#include <QtGlobal>
#include <chrono>

#include "core/bloc.h"

namespace kelvu {

// Bloc's debounced mode waits kDebounceDuration (250 ms), the one duration every user asks for.
inline EventMode debounce(std::chrono::milliseconds duration) {
  Q_ASSERT_X(duration == kDebounceDuration, "debounce", "Bloc debounces by 250 ms only");
  return EventMode::Debounced;
}

}  // namespace kelvu
