/*
 * Declares the repository that keeps staff shifts in the local database, with an AppDatabase and a
 * NetworkClock to work on. Each operation is a coroutine task, and its arguments come by value, so
 * a suspended call still holds its own copies. handOverWritten, markSessionsLeft,
 * storeUploadAnswers, markRefusedSessions and countFailedUploads hand a result back to the caller,
 * while startSession, endSession, leaveSessions, handOver and endLeftSessions only complete.
 */
#pragma once

#include <memory>

#include "domain/sessions/i_user_sessions_local_repository.h"
#include "infrastructure/core/network_time/network_clock.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

class UserSessionsLocalRepository : public IUserSessionsLocalRepository {
 public:
  UserSessionsLocalRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<NetworkClock> clock);

  QCoro::Task<> startSession(qint64 staffId) override;
  QCoro::Task<> endSession(qint64 staffId) override;
  QCoro::Task<> leaveSessions(std::optional<qint64> keepStaffId, QDateTime leftAt) override;
  QCoro::Task<> handOver(qint64 staffId, QDateTime at, bool keepOwn, QString newShiftId) override;
  QCoro::Task<bool> handOverWritten(std::optional<qint64> staffId, QString newShiftId,
                                    bool keepOwn) override;
  QCoro::Task<bool> markSessionsLeft(std::optional<qint64> keepStaffId, QDateTime leftAt) override;
  QCoro::Task<> endLeftSessions() override;
  QCoro::Task<std::optional<Session>> currentSession(qint64 staffId) override;
  QCoro::Task<QList<SessionWithExternalId>> getUnsyncedSessions(TillOwner till) override;
  QCoro::Task<std::optional<SessionWithExternalId>> getSessionForUpload(
      QString sessionId) override;
  QCoro::Task<AnswersStored> storeUploadAnswers(QList<SyncedSessionsEntity> answers,
                                                QList<Session> sent) override;
  QCoro::Task<int> markRefusedSessions(QList<RecordRefusal> refusals) override;
  QCoro::Task<QStringList> countFailedUploads(QList<RecordRefusal> failures) override;

 private:
  // Ends the open shifts of `staffId` (with none: those the till left) at the network time,
  // each one the till left at the moment it was left.
  QCoro::Task<> endOpenSessions(std::optional<qint64> staffId);

  // Held as shared ownership, so the database object lives at least as long as this repository.
  std::shared_ptr<AppDatabase> m_db;
  // Source of the network time at which endOpenSessions ends a shift that the till has not left.
  std::shared_ptr<NetworkClock> m_clock;
};

}  // namespace kelvu
