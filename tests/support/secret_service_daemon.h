#pragma once
// A throw-away Secret Service for tests: gnome-keyring-daemon with a fresh, unlocked keyring in a
// temporary home, on a session bus of its own (dbus-run-session). The test process is pointed
// at that bus, so start one before anything in the process talks to a session bus; glib keeps
// its first bus connection, so a process uses one daemon for all its tests (shared()).

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kelvu::test {

class SecretServiceDaemon {
 public:
  SecretServiceDaemon();
  ~SecretServiceDaemon();
  // The process's daemon, started at the first call and stopped when the application object
  // goes away.
  static SecretServiceDaemon& shared();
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

 private:
  QTemporaryDir m_dir;
  QProcess m_process;
  QString m_address;
  qint64 m_daemonPid = 0;
  QString m_error;
  bool m_locked = false;
};

}  // namespace kelvu::test
