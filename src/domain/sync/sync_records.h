#pragma once
// What one synchronisation answers, and the server's answers to the shift upload.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/value_text.h"
#include "domain/core/network_exception.h"
#include "domain/organizations/organization.h"

namespace kelvu {

struct SyncedSessionsEntity {
  qint64 id = 0;
  QString startedAt;
  QString finishedAt;
  QString offlineId;

  bool operator==(const SyncedSessionsEntity&) const = default;
  KELVU_VALUE_TEXT("SyncedSessionsEntity", id, startedAt, finishedAt, offlineId)
};

// A synchronisation as it ended: the update check's answer and the time taken just before the
// check was asked, which is where the next synchronisation asks from (both only when it did
// not fail); the records the server refused during it (kept here, marked, until they are sent
// again), however it ended; and the failure that ended it, if any.
struct SyncOutcome {
  AboutSyncDataEntity checkUpdates;
  QDateTime checkedFrom;
  QStringList refusedOrders;
  QStringList refusedClients;
  QStringList refusedShifts;
  // The till was being emptied by a log-out: nothing was sent, downloaded or stored.
  bool turnedAway = false;
  std::optional<NetworkFailure> failure;

  bool failed() const { return failure.has_value(); }
  bool refusedAny() const {
    return !refusedOrders.isEmpty() || !refusedClients.isEmpty() || !refusedShifts.isEmpty();
  }
  bool operator==(const SyncOutcome&) const = default;
  KELVU_VALUE_TEXT("SyncOutcome", checkUpdates, checkedFrom, refusedOrders, refusedClients,
                   refusedShifts, turnedAway, failure)
};

}  // namespace kelvu
