#pragma once
// The shift store: cashiers' shifts at this terminal, started and ended at the network time,
// and the shift upload of the synchronisation. Raises the database's and the network clock's
// errors (LocalFailureException and its NetworkTimeException).

#include <qcoro/qcorotask.h>

#include <QList>
#include <optional>

#include "domain/sessions/session_records.h"

namespace kelvu {

class IUserSessionsLocalRepository {
 public:
  virtual ~IUserSessionsLocalRepository() = default;

  // Ends the staff member's open shifts, then opens a new one starting at the network time.
  // Without a network time nothing is written.
  virtual QCoro::Task<> startSession(qint64 staffId) = 0;
  // Ends every open shift of the staff member at the network time; they go up again.
  virtual QCoro::Task<> endSession(qint64 staffId) = 0;
  // The open shift with the latest start.
  virtual QCoro::Task<std::optional<Session>> currentSession(qint64 staffId) = 0;
  // Every shift the server does not have as it now stands, open ones included. A shift whose
  // staff member has no cashier id cannot be sent and is left out; it stays unsynced.
  virtual QCoro::Task<QList<SessionWithExternalId>> getUnsyncedSessions() = 0;
  // The shifts the server confirmed, as they were read for the upload. One that changed since
  // (ended meanwhile) stays unsynced, so its end goes up next time. All or nothing.
  virtual QCoro::Task<> updatedSyncedSessions(QList<Session> uploaded) = 0;
};

}  // namespace kelvu
