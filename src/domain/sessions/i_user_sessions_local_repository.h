#pragma once
// The shift store: cashiers' shifts at this terminal, started and ended at the network time,
// and the shift upload of the synchronisation. Raises the database's and the network clock's
// errors (LocalFailureException and its NetworkTimeException).

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QList>
#include <optional>

#include "domain/sessions/session_records.h"
#include "domain/sync/sync_backlog.h"
#include "domain/sync/sync_records.h"
#include "domain/sync/till_owner.h"

namespace kelvu {

class IUserSessionsLocalRepository {
 public:
  virtual ~IUserSessionsLocalRepository() = default;

  // Ends the staff member's open shifts, then opens a new one starting at the network time.
  // Without a network time nothing is written.
  virtual QCoro::Task<> startSession(qint64 staffId) = 0;
  // Ends every open shift of the staff member at the network time (one the till left, at the
  // moment it was left); they go up again.
  virtual QCoro::Task<> endSession(qint64 staffId) = 0;
  // The till has left every open shift but those of `keepStaffId` (with none: every one) at
  // `leftAt`, a reading of the terminal's own clock: another cashier took the till, the cashier
  // logged out, or the back office ended the account's session. Each is marked so at once,
  // then ended at that moment as the network time tells it, and goes up again with its end.
  // Without a network time the marked shifts stay open, no one's current shift any more, and
  // the next call (or endSession) ends them at their moment; the clock's error is raised once
  // they are marked.
  virtual QCoro::Task<> leaveSessions(std::optional<qint64> keepStaffId, QDateTime leftAt) = 0;
  // The staff member takes the till at `at`, a reading of the terminal's clock, in one
  // transaction: every open shift is left then (with `keepOwn`, every one but theirs) and ends at
  // that moment as the network time tells it, and a new shift of theirs, `newShiftId`, starts at
  // the network time, unless `keepOwn` finds one of theirs going on. The network time is asked
  // for before anything is written. Without it nothing is written and the clock's error is
  // raised; only when `keepOwn` finds their shift going on are the others marked left, to end at
  // their moment once a time server answers.
  virtual QCoro::Task<> handOver(qint64 staffId, QDateTime at, bool keepOwn,
                                 QString newShiftId) = 0;
  // Whether a hand-over begun before the till stopped was written: to `staffId` as handOver()
  // makes it, or, with no staff member, the shifts left as markSessionsLeft() leaves them when
  // none is kept.
  virtual QCoro::Task<bool> handOverWritten(std::optional<qint64> staffId, QString newShiftId,
                                            bool keepOwn) = 0;
  // Marks every open shift but those of `keepStaffId` (with none: every one) as left at
  // `leftAt`, in one write, and ends none; endLeftSessions() ends them. Gives whether any shift
  // the till left is still open.
  virtual QCoro::Task<bool> markSessionsLeft(std::optional<qint64> keepStaffId,
                                             QDateTime leftAt) = 0;
  // Ends every open shift the till left at its moment as the network time tells it; raises the
  // clock's error, writing nothing, without a network time.
  virtual QCoro::Task<> endLeftSessions() = 0;
  // The open shift with the latest start that the till has not left.
  virtual QCoro::Task<std::optional<Session>> currentSession(qint64 staffId) = 0;
  // Every shift the server does not have as it now stands, open ones included, those whose
  // last answers did not confirm them last. A shift whose staff member has no cashier id cannot
  // be sent and is left out; it stays unsynced. Shifts the server refused wait for a resend.
  // Only shifts made at `till`.
  virtual QCoro::Task<QList<SessionWithExternalId>> getUnsyncedSessions(TillOwner till) = 0;
  // The shift as it would go up, whatever its state; none when there is no such shift or its
  // staff member has no cashier id.
  virtual QCoro::Task<std::optional<SessionWithExternalId>> getSessionForUpload(
      QString sessionId) = 0;
  // The answers to an upload of `sent` (as the shifts were read for it), all or nothing: a shift
  // given a usable id is synced, its refusal gone, unless it changed since (ended meanwhile:
  // its end goes up next time). One answered without a usable id, or left out, goes up again,
  // and after kUnconfirmedUploadsLimit such answers in a row is marked refused without words.
  // Answers naming shifts that were not sent change nothing.
  virtual QCoro::Task<AnswersStored> storeUploadAnswers(QList<SyncedSessionsEntity> answers,
                                                        QList<Session> sent) = 0;
  // The server refused these shifts: each stays, unsynced and marked with the server's words,
  // out of the periodic upload until a resend is taken. Gives how many were marked.
  virtual QCoro::Task<int> markRefusedSessions(QList<RecordRefusal> refusals) = 0;
  // The server answered these shifts, each sent alone, with a failure while it took the others:
  // after kUnconfirmedUploadsLimit uploads in a row that did not get one taken, it is marked
  // refused with that answer. Gives the ids now marked.
  virtual QCoro::Task<QStringList> countFailedUploads(QList<RecordRefusal> failures) = 0;
};

}  // namespace kelvu
