#include "infrastructure/sessions/user_sessions_local_repository.h"

#include <QSet>

#include "core/logging.h"
#include "infrastructure/datasources/tables/table_writer.h"
#include "infrastructure/staff/staff_mapper.h"
#include "infrastructure/sync/unconfirmed_uploads.h"

namespace kelvu {

namespace {

QString errorText(const std::exception& e) {
  if (const auto* local = dynamic_cast<const LocalFailureException*>(&e)) return local->message();
  return QString::fromUtf8(e.what());
}

}  // namespace

UserSessionsLocalRepository::UserSessionsLocalRepository(std::shared_ptr<AppDatabase> db,
                                                         std::shared_ptr<NetworkClock> clock)
    : m_db(std::move(db)), m_clock(std::move(clock)) {}

QCoro::Task<> UserSessionsLocalRepository::startSession(qint64 staffId) {
  // Taken before the old shifts end, so the new one starts at or before their end.
  const QDateTime start = co_await m_clock->now();
  co_await endSession(staffId);
  SessionsCompanion session;
  session.staffId = staffId;
  session.startSessionTime = std::optional<QDateTime>(start);
  co_await m_db->run([&](db::Connection& c) { db::insert(c, session); });
}

QCoro::Task<> UserSessionsLocalRepository::endSession(qint64 staffId) {
  try {
    const QDateTime end = co_await m_clock->now();
    co_await m_db->run([&](db::Connection& c) {
      const auto open = c.select(QStringLiteral("SELECT id FROM sessions WHERE staff_id = ? AND "
                                                "end_session_time IS NULL "
                                                "ORDER BY start_session_time DESC"),
                                 {staffId});
      for (const auto& row : open) {
        c.execute(QStringLiteral("UPDATE sessions SET end_session_time = ?, synced = 0 "
                                 "WHERE id = ?"),
                  {db::toSql(end), row.value(QStringLiteral("id"))});
      }
    });
  } catch (const std::exception& e) {
    devLogError(QStringLiteral("Error ending session: ") + errorText(e));
    throw;
  }
}

QCoro::Task<std::optional<Session>> UserSessionsLocalRepository::currentSession(qint64 staffId) {
  co_return co_await m_db->run([&](db::Connection& c) -> std::optional<Session> {
    const auto row = c.selectOne(QStringLiteral("SELECT * FROM sessions WHERE staff_id = ? AND "
                                                "end_session_time IS NULL "
                                                "ORDER BY start_session_time DESC LIMIT 1"),
                                 {staffId});
    if (!row) return std::nullopt;
    return Session::fromRow(*row);
  });
}

namespace {

// A shift with its cashier's server id, from a row of the select below.
SessionWithExternalId shiftToUpload(const db::SqlRow& row) {
  return SessionWithExternalId{Session::fromRow(row, QStringLiteral("s")),
                               row.value(QStringLiteral("cashier_external_id")).toLongLong()};
}

QString shiftsToUpload(const QString& where) {
  return QStringLiteral("SELECT ") + selectColumnsAs(db::schema::sessions(), QStringLiteral("s")) +
         QStringLiteral(", staff_members.cashier_external_id AS cashier_external_id "
                        "FROM sessions s "
                        "INNER JOIN staff_members ON staff_members.id = s.staff_id "
                        "WHERE staff_members.cashier_external_id IS NOT NULL AND ") +
         where;
}

}  // namespace

QCoro::Task<QList<SessionWithExternalId>> UserSessionsLocalRepository::getUnsyncedSessions() {
  co_return co_await m_db->run([&](db::Connection& c) {
    return c.selectAs(shiftsToUpload(QStringLiteral("s.synced = 0 AND s.refusal_reason IS NULL "
                                                    "ORDER BY s.unconfirmed_uploads > 0 ASC")),
                      {}, shiftToUpload);
  });
}

QCoro::Task<std::optional<SessionWithExternalId>> UserSessionsLocalRepository::getSessionForUpload(
    QString sessionId) {
  co_return co_await m_db->run([&](db::Connection& c) -> std::optional<SessionWithExternalId> {
    const auto row = c.selectOne(shiftsToUpload(QStringLiteral("s.id = ?")), {sessionId});
    if (!row) return std::nullopt;
    return shiftToUpload(*row);
  });
}

QCoro::Task<AnswersStored> UserSessionsLocalRepository::storeUploadAnswers(
    QList<SyncedSessionsEntity> answers, QList<Session> sent) {
  QSet<QString> given;
  for (const auto& answer : answers)
    if (answer.id > 0) given.insert(answer.offlineId);
  co_return co_await m_db->run([&](db::Connection& c) {
    AnswersStored stored;
    c.transaction([&] {
      for (const auto& s : sent) {
        if (given.contains(s.id)) {
          c.execute(QStringLiteral("UPDATE sessions SET refusal_reason = NULL, "
                                   "unconfirmed_uploads = 0 WHERE id = ?"),
                    {s.id});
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
  co_return co_await m_db->run([&](db::Connection& c) {
    return unconfirmed_uploads::countFailures(c, QLatin1String("sessions"), failures,
                                              QStringLiteral("shifts"),
                                              QStringLiteral("UserSessionsLocalRepository"));
  });
}

}  // namespace kelvu
