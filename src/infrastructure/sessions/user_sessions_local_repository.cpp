/*
 * Keeps the cashiers' shifts in the sessions table, from start to end and upload. A shift is open
 * while it has no end time; one the till left also has left_at, is no longer current, and waits
 * for a network time to be ended. The methods that need that time ask for it before their database
 * job, so no transaction is held during the wait. Ending a shift sets synced back to 0, which puts
 * it up for upload again, and storeUploadAnswers sets it to 1 only if the stored row still equals
 * what was sent.
 */
#include "infrastructure/sessions/user_sessions_local_repository.h"

#include <QSet>

#include "core/logging.h"
#include "infrastructure/datasources/tables/table_writer.h"
#include "infrastructure/staff/staff_mapper.h"
#include "infrastructure/sync/till_owner_repository.h"
#include "infrastructure/sync/unconfirmed_uploads.h"

namespace kelvu {

namespace {

// A LocalFailureException keeps its text in message(), so it is tried before the general what(),
// which is read as UTF-8.
QString errorText(const std::exception& e) {
  if (const auto* local = dynamic_cast<const LocalFailureException*>(&e)) return local->message();
  return QString::fromUtf8(e.what());
}

// How far a reading of the network time is ahead of the terminal's clock, in whole seconds: a
// shift the till left ends at the reading taken then, moved by as much.
qint64 leadOf(const QDateTime& network) {
  // With the terminal at 10:00:00 and the network at 10:00:30 the lead is 30; it is negative when
  // the terminal is ahead. Call it right after the reading, since the terminal's clock is read
  // here and any delay makes the lead smaller.
  return qRound64(QDateTime::currentDateTime().msecsTo(network) / 1000.0);
}

// Marks every open shift but those of `keep` (null: every one) as left at `leftAt`; gives
// whether any shift the till left is still open.
bool markLeft(db::Connection& c, const QVariant& keep, const QDateTime& leftAt) {
  // Shifts already marked are passed over, so a second call does not move the moment they were
  // left. A null keep makes the first test of the bracket true for every row.
  c.execute(QStringLiteral("UPDATE sessions SET left_at = ? WHERE end_session_time IS NULL AND "
                           "left_at IS NULL AND (? IS NULL OR staff_id != ?)"),
            {db::toSql(leftAt), keep, keep});
  // Shifts marked by earlier calls count too, so the answer can be true when this update changed
  // nothing.
  return c
      .selectOne(QStringLiteral("SELECT 1 FROM sessions WHERE end_session_time IS NULL AND "
                                "left_at IS NOT NULL LIMIT 1"))
      .has_value();
}

// Ends the open shifts of `staffId` (with none: those the till left) at the network time `end`,
// each one the till left at the moment it was left, moved by `lead`.
void endOpen(db::Connection& c, std::optional<qint64> staffId, const QDateTime& end, qint64 lead) {
  // With a staff id this takes both the current shift and the left ones of that person; without
  // one, only left shifts, whoever's they are.
  const auto open =
      staffId ? c.select(QStringLiteral("SELECT * FROM sessions WHERE staff_id = ? AND "
                                        "end_session_time IS NULL "
                                        "ORDER BY start_session_time DESC"),
                         {*staffId})
              : c.select(QStringLiteral("SELECT * FROM sessions WHERE left_at IS NOT NULL AND "
                                        "end_session_time IS NULL "
                                        "ORDER BY start_session_time DESC"));
  for (const auto& row : open) {
    const Session shift = Session::fromRow(row);
    // A shift that was not left ends at the network time itself, without the lead.
    QDateTime at = end;
    if (shift.leftAt) {
      // Left at 12:00:00 with a lead of -45, a shift ends at 11:59:15; had it started at 11:59:30,
      // the next step would move the end to 11:59:30.
      at = shift.leftAt->addSecs(lead);
      // A terminal clock set back meanwhile never makes a shift end before it started.
      if (shift.startSessionTime && at < *shift.startSessionTime) at = *shift.startSessionTime;
    }
    // Another call may have ended it meanwhile, at the same moment.
    c.execute(QStringLiteral("UPDATE sessions SET end_session_time = ?, synced = 0 "
                             "WHERE id = ? AND end_session_time IS NULL"),
              {db::toSql(at), shift.id});
  }
}

// An empty id leaves the companion's id unset. A hand-over passes one chosen beforehand, by which
// handOverWritten can find the shift later.
void startShift(db::Connection& c, qint64 staffId, const QDateTime& start,
                const QString& id = QString()) {
  SessionsCompanion session;
  if (!id.isEmpty()) session.id = id;
  session.staffId = staffId;
  session.startSessionTime = std::optional<QDateTime>(start);
  db::insert(c, session);
}

}  // namespace

UserSessionsLocalRepository::UserSessionsLocalRepository(std::shared_ptr<AppDatabase> db,
                                                         std::shared_ptr<NetworkClock> clock)
    : m_db(std::move(db)), m_clock(std::move(clock)) {}

QCoro::Task<> UserSessionsLocalRepository::startSession(qint64 staffId) {
  // If the clock throws, nothing has been written yet and the earlier shift stays open.
  const QDateTime start = co_await m_clock->now();
  const qint64 lead = leadOf(start);
  co_await m_db->run([&](db::Connection& c) {
    // One transaction for both steps: a failure to start the new shift must not leave the old one
    // ended. Without a left shift in between, the old one ends at the very moment the new one
    // starts.
    c.transaction([&] {
      endOpen(c, staffId, start, lead);
      startShift(c, staffId, start);
    });
  });
}

QCoro::Task<> UserSessionsLocalRepository::endSession(qint64 staffId) {
  try {
    co_await endOpenSessions(staffId);
  } catch (const std::exception& e) {
    // Logged and thrown on, so the caller still learns that the shift is open.
    devLogError(QStringLiteral("Error ending session: ") + errorText(e));
    throw;
  }
}

// If the second step fails, its exception reaches the caller but the marks stay. With no left
// shift open, the network time is not asked for at all.
QCoro::Task<> UserSessionsLocalRepository::leaveSessions(std::optional<qint64> keepStaffId,
                                                         QDateTime leftAt) {
  // Marked before the network time is asked for: a shift the till left is never taken for
  // anyone's current one again, and keeps its moment until a time server answers.
  if (co_await markSessionsLeft(keepStaffId, leftAt)) co_await endLeftSessions();
}

QCoro::Task<bool> UserSessionsLocalRepository::markSessionsLeft(std::optional<qint64> keepStaffId,
                                                                QDateTime leftAt) {
  // The null variant is bound as SQL NULL, which markLeft takes as keeping nobody's shift.
  const QVariant keep = keepStaffId ? QVariant(*keepStaffId) : QVariant();
  co_return co_await m_db->run([&](db::Connection& c) { return markLeft(c, keep, leftAt); });
}

QCoro::Task<> UserSessionsLocalRepository::endLeftSessions() {
  try {
    // No staff id selects the left shifts. Ended ones fall out of that selection, so the call can
    // be repeated until a time is had.
    co_await endOpenSessions(std::nullopt);
  } catch (const std::exception& e) {
    devLogError(QStringLiteral("The shifts the till left wait for the network time: ") +
                errorText(e));
    throw;
  }
}

// The outcome depends on two things, whether a network time was had and whether the taker's own
// shift goes on. Only a hand-over that needs a new shift fails without the time; one that keeps
// the own shift marks the others and leaves their ending for later.
QCoro::Task<> UserSessionsLocalRepository::handOver(qint64 staffId, QDateTime at, bool keepOwn,
                                                    QString newShiftId) {
  // Asked for first: however long a time server takes, nothing has changed meanwhile.
  std::optional<QDateTime> now;
  // The failure is kept instead of thrown, because only the transaction below can tell whether the
  // time is needed. Exceptions of other types leave at once.
  std::exception_ptr noTime;
  QString noTimeText;
  try {
    now = co_await m_clock->now();
  } catch (const NetworkTimeException& e) {
    noTime = std::current_exception();
    noTimeText = e.message();
  }
  const qint64 lead = now ? leadOf(*now) : 0;
  const bool waiting = co_await m_db->run([&](db::Connection& c) {
    bool anyLeft = false;
    c.transaction([&] {
      // Being asked to keep the own shift is not enough: there must be an open one the till has
      // not left, else a new one is started.
      const bool ownGoesOn =
          keepOwn && c.selectOne(QStringLiteral("SELECT 1 FROM sessions WHERE staff_id = ? AND "
                                                "end_session_time IS NULL AND left_at IS NULL "
                                                "LIMIT 1"),
                                 {staffId})
                         .has_value();
      // Thrown before the first write, so a hand-over that cannot start its shift changes nothing.
      if (!now && !ownGoesOn) std::rethrow_exception(noTime);
      // Must come before endOpen, which without a staff id sees only marked shifts. If the own
      // shift does not go on, it is marked here as well and ended with the rest.
      anyLeft = markLeft(c, ownGoesOn ? QVariant(staffId) : QVariant(), at);
      // Leaves only the inner lambda, and normally, so the marks are kept and endLeftSessions can
      // end those shifts later.
      if (!now) return;
      // If the till is left at 14:00:00 by its own clock and the network reads 14:00:20 then, the
      // lead is 20: the old shift ends and the new one starts at 14:00:20.
      endOpen(c, std::nullopt, *now, lead);
      if (!ownGoesOn) startShift(c, staffId, *now, newShiftId);
    });
    // anyLeft was read before endOpen ran, so it means waiting shifts only when there was no time
    // to end them.
    return anyLeft && !now;
  });
  if (waiting)
    devLogError(QStringLiteral("The shifts the till left wait for the network time: ") +
                noTimeText);
}

// Tells from the stored rows alone whether a hand-over with these arguments has taken effect.
QCoro::Task<bool> UserSessionsLocalRepository::handOverWritten(std::optional<qint64> staffId,
                                                               QString newShiftId, bool keepOwn) {
  const QVariant kept = staffId && keepOwn ? QVariant(*staffId) : QVariant();
  co_return co_await m_db->run([&](db::Connection& c) {
    // The new shift is the last write of handOver's transaction, so finding its id proves that the
    // marks and endings before it were stored too.
    if (!newShiftId.isEmpty() &&
        c.selectOne(QStringLiteral("SELECT 1 FROM sessions WHERE id = ?"), {newShiftId}))
      return true;
    // Without its new shift, only a hand-over that kept the taker's own shift, or none, and
    // left every other one.
    if (staffId && !keepOwn) return false;
    const bool othersGoOn =
        c.selectOne(QStringLiteral("SELECT 1 FROM sessions WHERE end_session_time IS NULL AND "
                                   "left_at IS NULL AND (? IS NULL OR staff_id != ?) LIMIT 1"),
                    {kept, kept})
            .has_value();
    // With nobody taking over, it is enough that no current shift remains. A taker who kept a
    // shift must also still have it open: if 7 keeps theirs and 3 has an unmarked open one, the
    // answer is false.
    if (othersGoOn || !staffId) return !othersGoOn;
    return c
        .selectOne(QStringLiteral("SELECT 1 FROM sessions WHERE staff_id = ? AND "
                                  "end_session_time IS NULL AND left_at IS NULL LIMIT 1"),
                   {*staffId})
        .has_value();
  });
}

QCoro::Task<> UserSessionsLocalRepository::endOpenSessions(std::optional<qint64> staffId) {
  // A failed reading leaves here, before any shift is touched.
  const QDateTime end = co_await m_clock->now();
  const qint64 lead = leadOf(end);
  co_await m_db->run([&](db::Connection& c) { endOpen(c, staffId, end, lead); });
}

QCoro::Task<std::optional<Session>> UserSessionsLocalRepository::currentSession(qint64 staffId) {
  co_return co_await m_db->run([&](db::Connection& c) -> std::optional<Session> {
    // A left shift is still open but is not given; of several current ones the latest start wins.
    const auto row = c.selectOne(QStringLiteral("SELECT * FROM sessions WHERE staff_id = ? AND "
                                                "end_session_time IS NULL AND left_at IS NULL "
                                                "ORDER BY start_session_time DESC LIMIT 1"),
                                 {staffId});
    if (!row) return std::nullopt;
    return Session::fromRow(*row);
  });
}

namespace {

// A shift with its cashier's server id, from a row of the select below.
SessionWithExternalId shiftToUpload(const db::SqlRow& row) {
  // The prefix "s" must be the one shiftsToUpload gives the session columns.
  return SessionWithExternalId{Session::fromRow(row, QStringLiteral("s")),
                               row.value(QStringLiteral("cashier_external_id")).toLongLong()};
}

// A shift whose cashier has no server id is not selected. The condition is pasted in after AND, so
// values belong in bound parameters and an OR at its top level needs its own brackets.
QString shiftsToUpload(const QString& where) {
  return QStringLiteral("SELECT ") + selectColumnsAs(db::schema::sessions(), QStringLiteral("s")) +
         QStringLiteral(", staff_members.cashier_external_id AS cashier_external_id "
                        "FROM sessions s "
                        "INNER JOIN staff_members ON staff_members.id = s.staff_id "
                        "WHERE staff_members.cashier_external_id IS NOT NULL AND ") +
         where;
}

}  // namespace

QCoro::Task<QList<SessionWithExternalId>> UserSessionsLocalRepository::getUnsyncedSessions(
    TillOwner till) {
  co_return co_await m_db->run([&](db::Connection& c) {
    // Refused shifts are left out while their reason stands. The comparison sorts as 0 or 1, so
    // shifts with unconfirmed attempts go last: counts of 3, 0 and 0 put both zeros first.
    return c.selectAs(shiftsToUpload(TillOwnerRepository::madeAtSql(QStringLiteral("s")) +
                                     QStringLiteral(" AND s.synced = 0 AND s.refusal_reason IS "
                                                    "NULL ORDER BY s.unconfirmed_uploads > 0 ASC")),
                      TillOwnerRepository::madeAtParams(till), shiftToUpload);
  });
}

QCoro::Task<std::optional<SessionWithExternalId>> UserSessionsLocalRepository::getSessionForUpload(
    QString sessionId) {
  co_return co_await m_db->run([&](db::Connection& c) -> std::optional<SessionWithExternalId> {
    // Looked up by id alone: a shift already synced or refused is found as well, if its cashier
    // has a server id.
    const auto row = c.selectOne(shiftsToUpload(QStringLiteral("s.id = ?")), {sessionId});
    if (!row) return std::nullopt;
    return shiftToUpload(*row);
  });
}

// Sorts each sent shift into one of four lists: confirmed, changed, notTaken or unconfirmed. All
// rows are updated in one transaction.
QCoro::Task<AnswersStored> UserSessionsLocalRepository::storeUploadAnswers(
    QList<SyncedSessionsEntity> answers, QList<Session> sent) {
  QSet<QString> given;
  // Only an answer with a positive id counts as taken; one with id 0 is handled as if the shift
  // had no answer.
  for (const auto& answer : answers)
    if (answer.id > 0) given.insert(answer.offlineId);
  co_return co_await m_db->run([&](db::Connection& c) {
    AnswersStored stored;
    c.transaction([&] {
      for (const auto& s : sent) {
        if (given.contains(s.id)) {
          // Cleared even if the row has changed since, because the server did take the shift.
          c.execute(QStringLiteral("UPDATE sessions SET refusal_reason = NULL, "
                                   "unconfirmed_uploads = 0 WHERE id = ?"),
                    {s.id});
          // IS treats two nulls as equal, which an open shift's missing end needs. If the shift
          // was sent open and ended during the upload, no row matches: it is listed as changed and
          // this update leaves synced alone. The row count read next belongs to this statement, so
          // nothing may run in between.
          c.execute(QStringLiteral("UPDATE sessions SET synced = 1 WHERE id = ? AND staff_id = ? "
                                   "AND start_session_time IS ? AND end_session_time IS ?"),
                    {s.id, s.staffId, db::toSql(s.startSessionTime), db::toSql(s.endSessionTime)});
          (c.changes() > 0 ? stored.confirmed : stored.changed) << s.id;
          continue;
        }
        const bool listed = unconfirmed_uploads::count(c, QLatin1String("sessions"), s.id);
        (listed ? stored.notTaken : stored.unconfirmed) << s.id;
      }
    });
    return stored;
  });
}

QCoro::Task<int> UserSessionsLocalRepository::markRefusedSessions(QList<RecordRefusal> refusals) {
  // An empty list is answered without a database job.
  if (refusals.isEmpty()) co_return 0;
  co_return co_await m_db->run([&](db::Connection& c) {
    return unconfirmed_uploads::markRefused(c, QLatin1String("sessions"), refusals,
                                            QStringLiteral("shifts"),
                                            QStringLiteral("UserSessionsLocalRepository"));
  });
}

QCoro::Task<QStringList> UserSessionsLocalRepository::countFailedUploads(
    QList<RecordRefusal> failures) {
  if (failures.isEmpty()) co_return QStringList{};
  // The references to the failures stay good because the job is awaited before the frame ends.
  co_return co_await m_db->run([&](db::Connection& c) {
    return unconfirmed_uploads::countFailures(c, QLatin1String("sessions"), failures,
                                              QStringLiteral("shifts"),
                                              QStringLiteral("UserSessionsLocalRepository"));
  });
}

}  // namespace kelvu
