#pragma once
// The session cashier of this till ("sessionUserId") and the shifts the till leaves when the
// session passes on or ends. Only the session cashier's shift stays open: when another cashier
// takes the till, the cashier logs out or the back office ends the account's session, every
// other open shift ends at that moment and goes up with its end.

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "domain/authentication/sign_in_navigator.h"

namespace kelvu {

class IUserSessionsLocalRepository;
class StorageHelper;

namespace cashier_session {

// The stored session cashier's id; none when absent or not a number.
std::optional<qint64> staffIdOf(const std::optional<QString>& stored);

// The cashier whose PIN matched at `at` takes the till: they become the session cashier with
// the auto-lock delay of a login, every shift still open (their own too) was left then, and a
// new shift starts. When any of it fails (the network time among it) the session cashier is
// forgotten again and the error raised; shifts already marked as left keep that moment.
QCoro::Task<> logIn(StorageHelper& settings, IUserSessionsLocalRepository& sessions,
                    qint64 staffId, QDateTime at, int lockSeconds);

// The signed-in account's own cashier takes the till at `at`, as a download ends: the session
// cashier, every other shift still open left then, and their own open shift goes on or, when
// there is none, a new one starts.
QCoro::Task<> takeOver(StorageHelper& settings, IUserSessionsLocalRepository& sessions,
                       qint64 staffId, QDateTime at);

// The cashier's session ends at `leftAt` (the terminal's clock): the session cashier and the
// auto-lock delay are forgotten and every open shift is left at that moment. A shift whose end
// waits for the network time is ended at its moment the next time the till leaves a shift.
// Raises only when the settings could not be changed.
QCoro::Task<> end(StorageHelper& settings, IUserSessionsLocalRepository& sessions,
                  QDateTime leftAt);

}  // namespace cashier_session

// The back office ended the account's session, or it cannot be renewed: the cashier's session
// ends at that moment, as at a log-out, and the user goes to the account sign-in page, which
// says why. Unsent sales and the rest of the till stay as they are.
class SessionEndedNavigator final : public ISignInNavigator {
 public:
  SessionEndedNavigator(std::function<std::shared_ptr<StorageHelper>()> settings,
                        std::function<std::shared_ptr<IUserSessionsLocalRepository>()> sessions,
                        std::function<void()> toSignIn);
  void replaceWithSignIn() override;

 private:
  std::function<std::shared_ptr<StorageHelper>()> m_settings;
  std::function<std::shared_ptr<IUserSessionsLocalRepository>()> m_sessions;
  std::function<void()> m_toSignIn;
};

}  // namespace kelvu
