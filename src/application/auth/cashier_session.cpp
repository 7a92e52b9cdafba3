#include "application/auth/cashier_session.h"

#include <stdexcept>

#include "core/activity.h"
#include "core/error_text.h"
#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "domain/sessions/i_user_sessions_local_repository.h"
#include "infrastructure/core/network_time/network_clock.h"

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
  bool sessionStored = false;
  std::exception_ptr failure;
  try {
    co_await settings.setSecureString(StorageKeys::sessionUserId, QString::number(staffId));
    sessionStored = true;
    if (!co_await settings.setInt(StorageKeys::secondsForLock, lockSeconds))
      throw std::runtime_error("The auto-lock delay could not be stored");
    co_await sessions.leaveSessions(std::nullopt, at);
    co_await sessions.startSession(staffId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  // Not logged in after all: a stored session without its shift would open the terminal at the
  // next start.
  if (sessionStored) {
    try {
      co_await settings.removeSecure(StorageKeys::sessionUserId);
    } catch (...) {
      devLogError(QStringLiteral("The session could not be taken back"), kSource);
    }
  }
  std::rethrow_exception(failure);
}

QCoro::Task<> cashier_session::takeOver(StorageHelper& settings,
                                        IUserSessionsLocalRepository& sessions, qint64 staffId,
                                        QDateTime at) {
  co_await settings.setSecureString(StorageKeys::sessionUserId, QString::number(staffId));
  try {
    co_await sessions.leaveSessions(staffId, at);
  } catch (const NetworkTimeException& e) {
    // Marked as left all the same: they end at this moment once a time server answers.
    devLogError(QStringLiteral("The shifts left wait for the network time: ") + e.message(),
                kSource);
  }
  if (!co_await sessions.currentSession(staffId)) co_await sessions.startSession(staffId);
}

QCoro::Task<> cashier_session::end(StorageHelper& settings, IUserSessionsLocalRepository& sessions,
                                   QDateTime leftAt) {
  co_await settings.removeSecure(StorageKeys::sessionUserId);
  co_await settings.remove(StorageKeys::secondsForLock);
  try {
    // With nobody in session, every shift still open was left now.
    co_await sessions.leaveSessions(std::nullopt, leftAt);
  } catch (...) {
    // The session is over all the same; the shifts keep the moment they were left.
    devLogError(QStringLiteral("The shifts left could not be ended yet: ") +
                    errorText(std::current_exception()),
                kSource);
  }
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
