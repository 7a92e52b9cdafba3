#include "application/auth/cashier_session.h"

#include <stdexcept>

#include "core/activity.h"
#include "core/error_text.h"
#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "domain/sessions/i_user_sessions_local_repository.h"

namespace kelvu {

namespace {

const QString kSource = QStringLiteral("CashierSession");

// Runs on after the sign-in page has taken the screen; what fails is logged.
QCoro::Task<> endAfterTheBackOffice(std::shared_ptr<StorageHelper> settings,
                                    std::shared_ptr<IUserSessionsLocalRepository> sessions,
                                    QDateTime leftAt) {
  // Work under way, as a state holder's handler is, until the session has ended.
  const activity::Mark working(activity::Source::StateHolder);
  try {
    co_await cashier_session::end(*settings, *sessions, leftAt);
  } catch (...) {
    devLogError(QStringLiteral("The session the back office ended could not be ended here: ") +
                    errorText(std::current_exception()),
                kSource);
  }
}

}  // namespace

std::optional<qint64> cashier_session::staffIdOf(const std::optional<QString>& stored) {
  if (!stored) return std::nullopt;
  bool ok = false;
  const qint64 id = stored->toLongLong(&ok);
  return ok ? std::optional<qint64>(id) : std::nullopt;
}

QCoro::Task<> cashier_session::logIn(StorageHelper& settings,
                                     IUserSessionsLocalRepository& sessions, qint64 staffId,
                                     QDateTime at, int lockSeconds) {
  co_await sessions.handOver(staffId, at, false);
  // The delay first: a kill between the two leaves a session cashier that the next start
  // corrects, never this cashier with the delay of another.
  if (!co_await settings.setInt(StorageKeys::secondsForLock, lockSeconds))
    throw std::runtime_error("The auto-lock delay could not be stored");
  co_await settings.setSecureString(StorageKeys::sessionUserId, QString::number(staffId));
}

QCoro::Task<> cashier_session::takeOver(StorageHelper& settings,
                                        IUserSessionsLocalRepository& sessions, qint64 staffId,
                                        QDateTime at) {
  co_await sessions.handOver(staffId, at, true);
  co_await settings.setSecureString(StorageKeys::sessionUserId, QString::number(staffId));
}

QCoro::Task<> cashier_session::end(StorageHelper& settings, IUserSessionsLocalRepository& sessions,
                                   QDateTime leftAt) {
  // With nobody in session, every shift still open was left now. Marked before the session
  // cashier goes, so that no cashier is ever left without a shift; a kill after the mark ends
  // the session at the next start.
  co_await sessions.markSessionsLeft(std::nullopt, leftAt);
  co_await settings.remove(StorageKeys::secondsForLock);
  co_await settings.removeSecure(StorageKeys::sessionUserId);
  try {
    co_await sessions.endLeftSessions();
  } catch (...) {
    // The session is over all the same; the shifts keep the moment they were left.
    devLogError(QStringLiteral("The shifts left could not be ended yet: ") +
                    errorText(std::current_exception()),
                kSource);
  }
}

QCoro::Task<std::optional<qint64>> cashier_session::resume(StorageHelper& settings,
                                                           IUserSessionsLocalRepository& sessions) {
  const auto stored = co_await settings.getSecureString(StorageKeys::sessionUserId);
  const auto storedId = staffIdOf(stored);
  const auto holder = co_await sessions.tillHolder(storedId);
  if (holder == storedId && (holder || !stored)) co_return holder;
  if (holder) {
    devLogError(
        QStringLiteral("The change to cashier %1 was cut short; it is finished now").arg(*holder),
        kSource);
    if (!co_await settings.setInt(StorageKeys::secondsForLock, kLoginLockSeconds))
      throw std::runtime_error("The auto-lock delay could not be stored");
    co_await settings.setSecureString(StorageKeys::sessionUserId, QString::number(*holder));
    co_return holder;
  }
  devLogError(QStringLiteral("The session cashier %1 has no shift going on; the session is over")
                  .arg(*stored),
              kSource);
  co_await settings.remove(StorageKeys::secondsForLock);
  co_await settings.removeSecure(StorageKeys::sessionUserId);
  co_return std::nullopt;
}

SessionEndedNavigator::SessionEndedNavigator(
    std::function<std::shared_ptr<StorageHelper>()> settings,
    std::function<std::shared_ptr<IUserSessionsLocalRepository>()> sessions,
    std::function<void()> toSignIn)
    : m_settings(std::move(settings)),
      m_sessions(std::move(sessions)),
      m_toSignIn(std::move(toSignIn)) {}

void SessionEndedNavigator::replaceWithSignIn() {
  endAfterTheBackOffice(m_settings(), m_sessions(), QDateTime::currentDateTime());
  m_toSignIn();
}

}  // namespace kelvu
