#pragma once
// Pages of the shifts list, newest start first, each with its cashier's order count and total.

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

#include "domain/sessions/session_records.h"

namespace kelvu {

class ISessionsRepository {
 public:
  virtual ~ISessionsRepository() = default;
  // `search` matches the cashier's first name, last name or both joined by a blank, ignoring
  // ASCII letter case; null or empty lists every shift.
  virtual QCoro::Task<SessionListEntity> getSessionsWithStats(int pageSize, int offset,
                                                              std::optional<QString> search) = 0;
};

}  // namespace kelvu
