#include "application/auth/cashier_session.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <stdexcept>

#include "core/activity.h"
#include "core/error_text.h"
#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "domain/sessions/i_user_sessions_local_repository.h"

namespace kelvu {

namespace {

const QString kSource = QStringLiteral("CashierSession");

// The note of a change under way: who takes the till (nobody at a log-out), the new shift it
// starts, whether the taker's own shift may go on instead, and the auto-lock delay it sets.
struct Change {
  std::optional<qint64> staffId;
  QString newShiftId;
  bool keepOwn = false;
  std::optional<int> lockSeconds;

  QString text() const {
    QJsonObject o;
    if (staffId) o.insert(QStringLiteral("staff"), *staffId);
    o.insert(QStringLiteral("shift"), newShiftId);
    o.insert(QStringLiteral("keepOwn"), keepOwn);
    if (lockSeconds) o.insert(QStringLiteral("lock"), *lockSeconds);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
  }
  static std::optional<Change> from(const QString& text) {
    const auto doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject()) return std::nullopt;
    const auto o = doc.object();
    Change change;
    if (o.contains(QStringLiteral("staff")))
      change.staffId = o.value(QStringLiteral("staff")).toInteger();
    change.newShiftId = o.value(QStringLiteral("shift")).toString();
    change.keepOwn = o.value(QStringLiteral("keepOwn")).toBool();
    if (o.contains(QStringLiteral("lock")))
      change.lockSeconds = int(o.value(QStringLiteral("lock")).toInteger());
    return change;
  }
};

QCoro::Task<> note(StorageHelper& settings, const Change& change) {
  co_await settings.setSecureString(StorageKeys::cashierChange, change.text());
}

QCoro::Task<> forget(StorageHelper& settings) {
  co_await settings.removeSecure(StorageKeys::cashierChange);
}

// The settings follow the shifts the change wrote; then the note goes.
QCoro::Task<> finish(StorageHelper& settings, const Change& change) {
  if (change.staffId) {
    // The delay first, so that the cashier never has the delay of another.
    if (change.lockSeconds &&
        !co_await settings.setInt(StorageKeys::secondsForLock, *change.lockSeconds))
      throw std::runtime_error("The auto-lock delay could not be stored");
    co_await settings.setSecureString(StorageKeys::sessionUserId, QString::number(*change.staffId));
  } else {
    co_await settings.remove(StorageKeys::secondsForLock);
    co_await settings.removeSecure(StorageKeys::sessionUserId);
  }
  co_await forget(settings);
}

// Runs the change's writes to the shifts; when they fail nothing was written, and the note goes
// (when it cannot, the next start finds the shifts unwritten and forgets it).
template <typename T>
QCoro::Task<> writeShifts(StorageHelper& settings, QCoro::Task<T> writes) {
  std::exception_ptr failure;
  try {
    co_await std::move(writes);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  try {
    co_await forget(settings);
  } catch (...) {
    devLogError(QStringLiteral("The change of cashier that failed stays noted"), kSource);
  }
  std::rethrow_exception(failure);
}

// Runs on after the sign-in page has taken the screen; what fails is logged.
QCoro::Task<> endAfterTheBackOffice(std::shared_ptr<StorageHelper> settings,
                                    std::shared_ptr<IUserSessionsLocalRepository> sessions,
                                    QDateTime leftAt) {
  // Work under way, as a state holder's handler is, until the session has ended.
  const activity::Mark working(activity::Source::StateHolder);
  try {
    // The tokens first: a till restarted from here on, or killed, is not set up any more and
    // opens on the sign-in page, not on a cashier login that sells until a synchronisation.
    co_await settings->writeTogether(
        {{StorageKeys::accessToken, std::nullopt}, {StorageKeys::refreshToken, std::nullopt}});
  } catch (...) {
    devLogError(QStringLiteral("The ended session's tokens could not be forgotten: ") +
                    errorText(std::current_exception()),
                kSource);
  }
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
  const Change change{staffId, QUuid::createUuid().toString(QUuid::WithoutBraces), false,
                      lockSeconds};
  co_await note(settings, change);
  co_await writeShifts(settings, sessions.handOver(staffId, at, false, change.newShiftId));
  co_await finish(settings, change);
}

QCoro::Task<> cashier_session::takeOver(StorageHelper& settings,
                                        IUserSessionsLocalRepository& sessions, qint64 staffId,
                                        QDateTime at) {
  const Change change{staffId, QUuid::createUuid().toString(QUuid::WithoutBraces), true,
                      std::nullopt};
  co_await note(settings, change);
  co_await writeShifts(settings, sessions.handOver(staffId, at, true, change.newShiftId));
  co_await finish(settings, change);
}

QCoro::Task<> cashier_session::end(StorageHelper& settings, IUserSessionsLocalRepository& sessions,
                                   QDateTime leftAt) {
  const Change change;
  co_await note(settings, change);
  // With nobody in session, every shift still open was left now.
  co_await writeShifts(settings, sessions.markSessionsLeft(std::nullopt, leftAt));
  co_await finish(settings, change);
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
  if (const auto noted = co_await settings.getSecureString(StorageKeys::cashierChange)) {
    const auto change = Change::from(*noted);
    if (change &&
        co_await sessions.handOverWritten(change->staffId, change->newShiftId, change->keepOwn)) {
      devLogError(QStringLiteral("A change of cashier was cut short after its shifts; it is "
                                 "finished now"),
                  kSource);
      co_await finish(settings, *change);
    } else {
      devLogError(QStringLiteral("A change of cashier was cut short before its shifts; the till "
                                 "stays as it was"),
                  kSource);
      co_await forget(settings);
    }
  }
  co_return staffIdOf(co_await settings.getSecureString(StorageKeys::sessionUserId));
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
