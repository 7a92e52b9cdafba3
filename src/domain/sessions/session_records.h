#pragma once
// Shifts as the upload and the shifts list need them.

#include <QList>
#include <QString>

#include "core/value_text.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

// One shift to upload, with its cashier's server id (sent as "cashier_id").
struct SessionWithExternalId {
  Session session;
  qint64 cashierExternalId = 0;
};

// One line of the shifts list: the cashier's orders during the shift, refunded ones left out.
struct SessionWithOrderStatsEntity {
  // The name stored for a shift whose staff member has no user row. A real name is the first
  // and last name joined by a blank, so it never reads this word alone.
  static inline const QString kUnknownCashier = QStringLiteral("Unknown");

  Session session;
  QString cashierName;  // kUnknownCashier without a user row
  int orderCount = 0;
  double totalAmount = 0.0;

  // Screens show the word of the user's language for a cashier without a user row.
  bool cashierUnknown() const { return cashierName == kUnknownCashier; }

  bool operator==(const SessionWithOrderStatsEntity&) const = default;
  KELVU_VALUE_TEXT("SessionWithOrderStatsEntity", session, cashierName, orderCount, totalAmount)
};

struct SessionListEntity {
  QList<SessionWithOrderStatsEntity> sessions;
  int totalCount = 0;  // over all pages; with a search, of the matching shifts
};

}  // namespace kelvu
