#pragma once
// Records what a watched query delivers, for tests that wait for a value.

#include <QList>
#include <functional>
#include <optional>

#include "infrastructure/datasources/database.h"
#include "support/async.h"

namespace kelvu::test {

template <typename T>
class WatchRecorder {
 public:
  // Subscribe with `recorder.onData()` and keep the returned subscription in `subscription`.
  std::function<void(const T&)> onData() {
    return [this](const T& v) { values.append(v); };
  }
  std::function<void(const LocalFailureException&)> onError() {
    return [this](const LocalFailureException& e) { errors.append(e.message()); };
  }
  // Waits until the newest value satisfies the condition.
  bool waitFor(const std::function<bool(const T&)>& condition) {
    return waitUntil([&] { return !values.isEmpty() && condition(values.last()); });
  }
  bool waitForFirst() {
    return waitUntil([&] { return !values.isEmpty(); });
  }
  const T& last() const { return values.last(); }

  QList<T> values;
  QStringList errors;
  db::Subscription subscription;
};

}  // namespace kelvu::test
