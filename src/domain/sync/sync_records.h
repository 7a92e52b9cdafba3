#pragma once
// What one synchronisation answers, and the server's answers to the shift upload.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "core/value_text.h"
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

// A finished synchronisation: the update check's answer, the time taken just before the
// check was asked, which is where the next synchronisation asks from, and the records the
// server refused during it (kept here, marked, until they are sent again).
struct SyncOutcome {
  AboutSyncDataEntity checkUpdates;
  QDateTime checkedFrom;
  QStringList refusedOrders;
  QStringList refusedClients;
  QStringList refusedShifts;
  // The till was being emptied by a log-out: nothing was sent, downloaded or stored.
  bool turnedAway = false;

  bool operator==(const SyncOutcome&) const = default;
  KELVU_VALUE_TEXT("SyncOutcome", checkUpdates, checkedFrom, refusedOrders, refusedClients,
                   refusedShifts, turnedAway)
};

}  // namespace kelvu
