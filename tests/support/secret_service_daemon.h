#pragma once
// A throw-away Secret Service for tests: gnome-keyring-daemon with a fresh, unlocked keyring in a
// temporary home, on a session bus of its own (dbus-run-session). The test process is pointed
// at that bus, so start one before anything in the process talks to a session bus; glib keeps
// its first bus connection, so a process uses one daemon for all its tests (shared()).

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "core/storage/secure_storage_service.h"

namespace kelvu::test {

class SecretServiceDaemon {
 public:
  enum class Keyring {
    Login,  // a login keyring, unlocked: the default collection
    None,   // no keyring at all, as a daemon started on demand on a kiosk has
  };
  explicit SecretServiceDaemon(Keyring keyring = Keyring::Login);
  ~SecretServiceDaemon();
  // The process's daemon, started at the first call (the first call's keyring counts) and
  // stopped when the application object goes away.
  static SecretServiceDaemon& shared(Keyring keyring = Keyring::Login);
  SecretServiceDaemon(const SecretServiceDaemon&) = delete;
  SecretServiceDaemon& operator=(const SecretServiceDaemon&) = delete;

  bool isRunning() const { return m_error.isEmpty(); }
  // Why no daemon runs (a tool is not installed, or it did not come up).
  QString error() const { return m_error; }
  QString busAddress() const { return m_address; }
  // Locks every keyring. Nothing can unlock them again (there is nobody to type the password),
  // so a process that locked its daemon has no usable one left.
  bool lockAll();
  bool isLocked() const { return m_locked; }
  // Whether anything made the daemon ask for a password prompt (to unlock or to create a
  // keyring). No prompter can show here, so a prompt fails instead of waiting; on a till it
  // would wait for a cashier.
  bool promptWasAsked() const;

 private:
  QTemporaryDir m_dir;
  QProcess m_process;
  QString m_address;
  qint64 m_daemonPid = 0;
  QString m_error;
  bool m_locked = false;
};

// The settings store as the program starts it on this machine (keyring or file), loaded, with
// its settings file at `file`. Each call is a new start.
std::shared_ptr<SecureStorageService> startPlatformSettings(const QString& file);
// One start of that store, which must pass its health check, writes the value; the next start,
// which is returned, has read the store afresh.
std::shared_ptr<SecureStorageService> writeAndRestart(const QString& file, const QString& key,
                                                      const QString& value);

}  // namespace kelvu::test
