#pragma once
// What start-up asks of the secure settings store: that it finished loading, and that a value
// written to it reads back.

#include <qcoro/qcorotask.h>

namespace kelvu {

class StorageHealth {
 public:
  virtual ~StorageHealth() = default;
  virtual QCoro::Task<> waitForInitialization() = 0;
  virtual QCoro::Task<bool> isHealthy() = 0;
};

}  // namespace kelvu
