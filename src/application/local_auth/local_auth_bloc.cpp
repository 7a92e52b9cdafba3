/*
 * Decides when the signed-in area is covered and checks the PIN that uncovers it. User calls and
 * the timer's timeout both arrive as events, and the handlers change the state, so a timed lock
 * and a requested one take the same path. The delay is read from the settings store whenever it is
 * needed, and the state's copy is for display. `m_decided` lets an explicit lock or unlock outrank
 * the slower start-up look-up.
 */
#include "application/local_auth/local_auth_bloc.h"

#include "core/error_text.h"
#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "domain/staff/i_staff_local_repository.h"
#include "domain/staff/pin_code.h"
#include "generated/messages.h"

namespace kelvu {

template class Bloc<LocalAuthEvent, LocalAuthState>;

namespace {
const QString kLocalAuthBlocSource = QStringLiteral("LocalAuthBloc");
// What a login stores, and what holds until a delay is stored (a sign-in whose account is a
// cashier starts the session without storing one).
constexpr int kDefaultSecondsForLock = 60;
constexpr int kNever = -1;
}  // namespace

const QList<int> LocalAuthBloc::lockDelayChoices{kNever, 5, 10, 15, 30, 60};

QString LocalAuthState::toString() const {
  return ValueTextBuilder("LocalAuthState")
      .field("password", QStringLiteral("<%1 characters>").arg(password.size()))
      .field("isLocked", isLocked)
      .field("showPasswordError", showPasswordError)
      .field("secondsForLock", secondsForLock)
      .field("isKnown", isKnown)
      .str();
}

LocalAuthBloc::LocalAuthBloc(std::shared_ptr<StorageHelper> settings,
                             std::shared_ptr<IStaffLocalRepository> staff, Notice notice,
                             std::chrono::milliseconds second)
    : Bloc(LocalAuthState{}),
      m_settings(std::move(settings)),
      m_staff(std::move(staff)),
      m_notice(std::move(notice)),
      m_second(second) {
  // Single shot: one count gives one lock, and a new count needs another `startedTimer`.
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, [this] { add(local_auth_event::AppLocked{}); });
  on<local_auth_event::Initialized>(&LocalAuthBloc::onInitialized);
  on<local_auth_event::StartedTimer>(&LocalAuthBloc::onStartedTimer);
  on<local_auth_event::StoppedTimer>(&LocalAuthBloc::onStoppedTimer);
  on<local_auth_event::AppLocked>(&LocalAuthBloc::onAppLocked);
  on<local_auth_event::AppUnlocked>(&LocalAuthBloc::onAppUnlocked);
  on<local_auth_event::PasswordChanged>(&LocalAuthBloc::onPasswordChanged);
  on<local_auth_event::PasswordCleared>(&LocalAuthBloc::onPasswordCleared);
  on<local_auth_event::PasswordChecked>(&LocalAuthBloc::onPasswordChecked);
  on<local_auth_event::TimerChanged>(&LocalAuthBloc::onTimerChanged);
  on<local_auth_event::StoredDelayRead>(&LocalAuthBloc::onStoredDelayRead);
}

int LocalAuthBloc::storedDelay() const {
  const auto seconds = m_settings->getInt(StorageKeys::secondsForLock);
  if (!seconds) return kDefaultSecondsForLock;
  // Zero and negative stored values both mean no auto-lock: 15 stays 15, while 0 and -5 become -1.
  return *seconds > 0 ? int(*seconds) : kNever;
}

void LocalAuthBloc::close() {
  // Stopped before the base closes, so a running count cannot send `AppLocked` to a closed bloc.
  m_timer.stop();
  Bloc::close();
}

std::chrono::milliseconds LocalAuthBloc::secondFromEnvironment() {
  bool ok = false;
  const qint64 ms = qEnvironmentVariableIntValue("KELVU_LOCK_SECOND_MS", &ok);
  // Unset, not a number or below 10 falls back to a real second. With 50, a delay of 60 lasts 3000
  // ms.
  if (!ok || ms < 10) return std::chrono::seconds(1);
  return std::chrono::milliseconds(ms);
}

QVariantList LocalAuthBloc::lockDelayChoicesForQml() const {
  QVariantList out;
  for (int seconds : lockDelayChoices) out << seconds;
  return out;
}

QCoro::Task<std::optional<qint64>> LocalAuthBloc::sessionStaffId() {
  const auto stored = co_await m_settings->getSecureString(StorageKeys::sessionUserId);
  if (!stored) co_return std::nullopt;
  bool ok = false;
  const qint64 id = stored->toLongLong(&ok);
  co_return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Starts locked when a session cashier is stored and still found among the staff; with no id, or
// no such member, there is no PIN to ask for and the area starts open.
QCoro::Task<> LocalAuthBloc::onInitialized(local_auth_event::Initialized, Emit emitter) {
  bool locked = false;
  try {
    const auto staffId = co_await sessionStaffId();
    if (staffId) locked = (co_await m_staff->getStaffMember(*staffId)).has_value();
  } catch (...) {
    // Without knowing who works here, the area stays behind the lock.
    devLogError(QStringLiteral("The session cashier could not be read: ") +
                    errorText(std::current_exception()),
                kLocalAuthBlocSource);
    locked = true;
  }
  // Read once the store has loaded, which the secure read above waits for.
  const int seconds = storedDelay();
  emitter.update([&](LocalAuthState& s) {
    // An unlock handled while the look-ups ran has set `m_decided`, so `locked` is ignored here;
    // the delay and `isKnown` are still filled in.
    if (!m_decided) s.isLocked = locked;
    s.secondsForLock = seconds;
    s.isKnown = true;
  });
}

QCoro::Task<> LocalAuthBloc::onStartedTimer(local_auth_event::StartedTimer, Emit) {
  // Stopping first means a repeated start counts from zero, and that a start while locked or with
  // no delay leaves no old count running.
  m_timer.stop();
  if (state().isLocked) co_return;
  const int seconds = storedDelay();
  if (seconds <= 0) co_return;
  // A stored 15 with a real second gives 15000 ms.
  m_timer.start(m_second * seconds);
}

QCoro::Task<> LocalAuthBloc::onStoppedTimer(local_auth_event::StoppedTimer, Emit) {
  m_timer.stop();
  co_return;
}

QCoro::Task<> LocalAuthBloc::onAppLocked(local_auth_event::AppLocked, Emit emitter) {
  // Set before the state changes, so an `initialized` still waiting on storage cannot undo this
  // lock.
  m_decided = true;
  m_timer.stop();
  emitter.update([](LocalAuthState& s) {
    s.isLocked = true;
    s.isKnown = true;
  });
  co_return;
}

QCoro::Task<> LocalAuthBloc::onAppUnlocked(local_auth_event::AppUnlocked, Emit emitter) {
  m_decided = true;
  // A count begun earlier must not lock the area again right after it was opened.
  m_timer.stop();
  emitter.update([](LocalAuthState& s) {
    s.isLocked = false;
    s.isKnown = true;
  });
  co_return;
}

QCoro::Task<> LocalAuthBloc::onPasswordChanged(local_auth_event::PasswordChanged e, Emit emitter) {
  emitter.update([&](LocalAuthState& s) {
    s.password = e.password;
    // Typing again takes the error of the last attempt away.
    s.showPasswordError = false;
  });
  co_return;
}

QCoro::Task<> LocalAuthBloc::onPasswordCleared(local_auth_event::PasswordCleared, Emit emitter) {
  emitter.update([](LocalAuthState& s) {
    s.password.clear();
    s.showPasswordError = false;
  });
  co_return;
}

// Looks up the session cashier's PIN and compares it with the typed one. A match unlocks and calls
// back; a mismatch, a missing member or a failed look-up shows the error. With no session id it
// ends without either.
QCoro::Task<> LocalAuthBloc::onPasswordChecked(local_auth_event::PasswordChecked e, Emit emitter) {
  try {
    const auto staffId = co_await sessionStaffId();
    if (!staffId) co_return;
    const auto member = co_await m_staff->getStaffMember(*staffId);
    // Compared with the PIN typed by now: a digit typed during the look-up counts.
    const QString typed = emitter.state().password;
    // An empty stored PIN is refused explicitly, so an empty entry cannot match it.
    if (member && !member->password.isEmpty() && pinsMatch(typed, member->password)) {
      // The unlock goes through its own event, so `onAppUnlocked` also stops the timer and records
      // the decision.
      add(local_auth_event::AppUnlocked{});
      e.onSuccess();
      co_return;
    }
  } catch (...) {
    devLogError(
        QStringLiteral("The PIN could not be checked: ") + errorText(std::current_exception()),
        kLocalAuthBlocSource);
  }
  emitter.update([](LocalAuthState& s) { s.showPasswordError = true; });
}

QCoro::Task<> LocalAuthBloc::onTimerChanged(local_auth_event::TimerChanged e, Emit emitter) {
  const bool stored =
      co_await m_settings->setInt(StorageKeys::secondsForLock, e.seconds == 0 ? kNever : e.seconds);
  if (!stored && m_notice) m_notice(S().autoLockDelayNotSaved());
  // What the store holds now is what the auto-lock applies: a delay not stored is not shown.
  const int seconds = storedDelay();
  emitter.update([&](LocalAuthState& s) { s.secondsForLock = seconds; });
}

QCoro::Task<> LocalAuthBloc::onStoredDelayRead(local_auth_event::StoredDelayRead, Emit emitter) {
  // Refreshes the displayed delay alone; neither the lock nor the timer is touched.
  const int seconds = storedDelay();
  emitter.update([&](LocalAuthState& s) { s.secondsForLock = seconds; });
  co_return;
}

}  // namespace kelvu

#include "moc_local_auth_bloc.cpp"
