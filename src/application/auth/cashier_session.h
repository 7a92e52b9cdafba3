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

// The auto-lock delay a cashier's login sets, in seconds.
inline constexpr int kLoginLockSeconds = 60;

// The stored session cashier's id; none when absent or not a number.
std::optional<qint64> staffIdOf(const std::optional<QString>& stored);

// A change of the session cashier is one step for a kill. It is noted in the settings first;
// then the shifts change in one transaction, written only once the network time is there; then
// the settings follow them and the note goes. A start that finds the note finishes the change
// when its shifts were written, and forgets it otherwise (resume()).

// The cashier whose PIN matched at `at` takes the till: every shift still open (their own too)
// was left then and ends at that moment, and a new shift starts at the network time; then they
// become the session cashier with the auto-lock delay of a login. When the network time or the
// shifts fail, nothing has changed; the error is raised.
QCoro::Task<> logIn(StorageHelper& settings, IUserSessionsLocalRepository& sessions, qint64 staffId,
                    QDateTime at, int lockSeconds = kLoginLockSeconds);

// The signed-in account's own cashier takes the till at `at`, as a download ends: every other
// shift still open was left then, and their own open shift goes on or, when there is none, a
// new one starts; then they become the session cashier. Without a network time a new shift
// cannot start: nothing changes and the error is raised.
QCoro::Task<> takeOver(StorageHelper& settings, IUserSessionsLocalRepository& sessions,
                       qint64 staffId, QDateTime at);

// The cashier's session ends at `leftAt` (the terminal's clock): every open shift is marked left
// at that moment, then the auto-lock delay and the session cashier are forgotten, then the
// shifts end at their moment as the network time tells it; one whose end waits for the network
// time ends the next time the till leaves a shift or starts. Raises when the shifts could not
// be marked (the session goes on) or the settings could not be changed.
QCoro::Task<> end(StorageHelper& settings, IUserSessionsLocalRepository& sessions,
                  QDateTime leftAt);

// At a start, before anyone takes the till: a change of the session cashier that a kill cut
// short is finished or forgotten. Gives the session cashier.
QCoro::Task<std::optional<qint64>> resume(StorageHelper& settings,
                                          IUserSessionsLocalRepository& sessions);

}  // namespace cashier_session

// The back office ended the account's session, or it cannot be renewed: its tokens are
// forgotten, so that the till stays signed out across a restart; the cashier's session ends at
// that moment, as at a log-out; and the user goes to the account sign-in page, which says why.
// Unsent sales and the rest of the till stay as they are.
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
