#pragma once
// The passcode lock over the signed-in area: locked at start while a session cashier is stored,
// on request, and a chosen number of seconds after the application left the foreground; only
// the session cashier's PIN takes it off. One instance lives for the application.
//
// Until the first `initialized` has settled, `isKnown` is false and the area stays covered; a
// lock or unlock asked for meanwhile wins over what `initialized` finds.

#include <QList>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <memory>
#include <variant>

#include "application/core/event_callback.h"
#include "core/bloc.h"
#include "core/value_text.h"

namespace kelvu {

class IStaffLocalRepository;
class StorageHelper;

struct LocalAuthState {
  QString password;
  bool isLocked = false;
  bool showPasswordError = false;
  // The delay in force, as the auto-lock applies it; -1 is never.
  int secondsForLock = 60;
  bool isKnown = false;

  bool operator==(const LocalAuthState&) const = default;
  // The typed PIN only by its length.
  QString toString() const;
};

namespace local_auth_event {
struct Initialized {
  bool locked = true;
  bool operator==(const Initialized&) const = default;
  KELVU_VALUE_TEXT("LocalAuthEvent.initialized", locked)
};
struct StartedTimer {
  bool operator==(const StartedTimer&) const = default;
  KELVU_VALUE_TEXT("LocalAuthEvent.startedTimer")
};
struct StoppedTimer {
  bool operator==(const StoppedTimer&) const = default;
  KELVU_VALUE_TEXT("LocalAuthEvent.stoppedTimer")
};
struct AppLocked {
  bool operator==(const AppLocked&) const = default;
  KELVU_VALUE_TEXT("LocalAuthEvent.appLocked")
};
struct AppUnlocked {
  bool operator==(const AppUnlocked&) const = default;
  KELVU_VALUE_TEXT("LocalAuthEvent.appUnlocked")
};
struct PasswordChanged {
  QString password;
  bool operator==(const PasswordChanged&) const = default;
  QString toString() const {
    return QStringLiteral("LocalAuthEvent.passwordChanged(password: <%1 characters>)")
        .arg(password.size());
  }
};
struct PasswordCleared {
  bool operator==(const PasswordCleared&) const = default;
  KELVU_VALUE_TEXT("LocalAuthEvent.passwordCleared")
};
struct PasswordChecked {
  EventCallback onSuccess;
  bool operator==(const PasswordChecked&) const = default;
  KELVU_VALUE_TEXT("LocalAuthEvent.passwordChecked", onSuccess)
};
struct TimerChanged {
  int seconds = 0;
  bool operator==(const TimerChanged&) const = default;
  KELVU_VALUE_TEXT("LocalAuthEvent.timerChanged", seconds)
};
struct StoredDelayRead {
  bool operator==(const StoredDelayRead&) const = default;
  KELVU_VALUE_TEXT("LocalAuthEvent.storedDelayRead")
};
}  // namespace local_auth_event

using LocalAuthEvent =
    std::variant<local_auth_event::Initialized, local_auth_event::StartedTimer,
                 local_auth_event::StoppedTimer, local_auth_event::AppLocked,
                 local_auth_event::AppUnlocked, local_auth_event::PasswordChanged,
                 local_auth_event::PasswordCleared, local_auth_event::PasswordChecked,
                 local_auth_event::TimerChanged, local_auth_event::StoredDelayRead>;

extern template class Bloc<LocalAuthEvent, LocalAuthState>;
class LocalAuthBloc : public Bloc<LocalAuthEvent, LocalAuthState> {
  Q_OBJECT
  Q_PROPERTY(bool isLocked READ isLocked NOTIFY stateChanged)
  Q_PROPERTY(bool isKnown READ isKnown NOTIFY stateChanged)
  Q_PROPERTY(bool showPasswordError READ showPasswordError NOTIFY stateChanged)
  Q_PROPERTY(int passwordLength READ passwordLength NOTIFY stateChanged)
  Q_PROPERTY(int secondsForLock READ secondsForLock NOTIFY stateChanged)
  Q_PROPERTY(QVariantList lockDelayChoices READ lockDelayChoicesForQml CONSTANT)
 public:
  // Shows a notice to the user (an error, here).
  using Notice = std::function<void(const QString& message)>;

  // The auto-lock delays offered, in seconds; -1 is never.
  static const QList<int> lockDelayChoices;

  // `second` is how long a second of the auto-lock delay lasts: a real second, except in the
  // end-to-end tests, which shorten it (KELVU_LOCK_SECOND_MS) to see the till lock without
  // standing idle for the whole delay.
  LocalAuthBloc(std::shared_ptr<StorageHelper> settings,
                std::shared_ptr<IStaffLocalRepository> staff, Notice notice = {},
                std::chrono::milliseconds second = std::chrono::seconds(1));
  // The length of a second of the delay that the environment asks for (KELVU_LOCK_SECOND_MS,
  // at least 10 ms), else a real second.
  static std::chrono::milliseconds secondFromEnvironment();
  void close() override;

  bool isLocked() const { return state().isLocked; }
  bool isKnown() const { return state().isKnown; }
  bool showPasswordError() const { return state().showPasswordError; }
  int passwordLength() const { return int(state().password.size()); }
  int secondsForLock() const { return state().secondsForLock; }
  QVariantList lockDelayChoicesForQml() const;
  bool isTimerRunning() const { return m_timer.isActive(); }
  // How long the running count lasts.
  std::chrono::milliseconds timerInterval() const { return m_timer.intervalAsDuration(); }

  Q_INVOKABLE void startedTimer() { add(local_auth_event::StartedTimer{}); }
  Q_INVOKABLE void stoppedTimer() { add(local_auth_event::StoppedTimer{}); }
  Q_INVOKABLE void appLocked() { add(local_auth_event::AppLocked{}); }
  Q_INVOKABLE void appUnlocked() { add(local_auth_event::AppUnlocked{}); }
  Q_INVOKABLE void passwordChanged(const QString& password) {
    add(local_auth_event::PasswordChanged{password});
  }
  Q_INVOKABLE void passwordCleared() { add(local_auth_event::PasswordCleared{}); }
  Q_INVOKABLE void passwordChecked(const QJSValue& onSuccess) {
    add(local_auth_event::PasswordChecked{EventCallback::fromJs(onSuccess)});
  }
  Q_INVOKABLE void timerChanged(int seconds) { add(local_auth_event::TimerChanged{seconds}); }
  // Shows the delay in force, as stored: the security settings ask for it as they open, for a
  // login (which stores its own delay) or a log-out (which forgets it) may have changed it.
  Q_INVOKABLE void readStoredDelay() { add(local_auth_event::StoredDelayRead{}); }

 private:
  QCoro::Task<> onInitialized(local_auth_event::Initialized, Emit emitter);
  QCoro::Task<> onStartedTimer(local_auth_event::StartedTimer, Emit emitter);
  QCoro::Task<> onStoppedTimer(local_auth_event::StoppedTimer, Emit emitter);
  QCoro::Task<> onAppLocked(local_auth_event::AppLocked, Emit emitter);
  QCoro::Task<> onAppUnlocked(local_auth_event::AppUnlocked, Emit emitter);
  QCoro::Task<> onPasswordChanged(local_auth_event::PasswordChanged e, Emit emitter);
  QCoro::Task<> onPasswordCleared(local_auth_event::PasswordCleared, Emit emitter);
  QCoro::Task<> onPasswordChecked(local_auth_event::PasswordChecked e, Emit emitter);
  QCoro::Task<> onTimerChanged(local_auth_event::TimerChanged e, Emit emitter);
  QCoro::Task<> onStoredDelayRead(local_auth_event::StoredDelayRead, Emit emitter);
  // The delay the auto-lock applies: the stored one (-1 for never), 60 while none is stored.
  int storedDelay() const;
  // The stored session cashier's id; none when absent or not a number.
  QCoro::Task<std::optional<qint64>> sessionStaffId();

  std::shared_ptr<StorageHelper> m_settings;
  std::shared_ptr<IStaffLocalRepository> m_staff;
  Notice m_notice;
  QTimer m_timer;
  std::chrono::milliseconds m_second;
  // A lock or unlock was asked for: what `initialized` finds no longer decides.
  bool m_decided = false;
};

}  // namespace kelvu
