#include "application/auth/cashier_session.h"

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
