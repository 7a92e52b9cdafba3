#pragma once
// The current time as a time server on the network tells it. Shifts start and end at this time,
// never at the terminal's own clock.

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QString>

#include "domain/core/local_failure_exception.h"

namespace kelvu {

// The time server cannot be resolved or reached, or gave no usable answer in time.
class NetworkTimeException : public LocalFailureException {
 public:
  using LocalFailureException::LocalFailureException;
};

class NetworkClock {
 public:
  virtual ~NetworkClock() = default;
  // The terminal's clock corrected by the offset measured against the time server, as a local
  // date-time. Raises NetworkTimeException.
  virtual QCoro::Task<QDateTime> now() = 0;
};

}  // namespace kelvu
