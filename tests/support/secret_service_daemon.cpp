/*
 * Runs a gnome-keyring daemon on a session bus of its own, with its home in a temporary folder,
 * and points this process at that bus so that libsecret talks to it. The start script leaves the
 * bus address and the daemon's pid in files, which the constructor polls until the secrets service
 * has its name on the bus. A start that fails leaves its reason in m_error. The settings helpers
 * then open the platform store, which a test can lock or reopen.
 */
#include "support/secret_service_daemon.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <csignal>

#include "infrastructure/core/secure_storage/platform_secure_store.h"
#include "support/async.h"

#undef signals
#include <libsecret/secret.h>

namespace kelvu::test {

namespace {

// A file that does not exist yet reads as empty, which the constructor's polling takes as "not
// there yet". Trimming removes the newline that echo adds.
QString readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).trimmed();
}

bool writeFile(const QString& path, const QByteArray& content) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// The script runs inside dbus-run-session: it reports the bus and its own pid, then becomes the
// keyring daemon, so that ending that pid ends the daemon, then the bus. With a password on its
// input the daemon creates and unlocks the login keyring; without one it has none.
constexpr char kScript[] = R"(#!/bin/sh
echo "$DBUS_SESSION_BUS_ADDRESS" > "$1/address.tmp" && mv "$1/address.tmp" "$1/address"
echo $$ > "$1/pid"
if [ "$2" = login ]; then
  exec gnome-keyring-daemon --foreground --unlock --components=secrets < "$1/password"
fi
exec gnome-keyring-daemon --foreground --components=secrets < /dev/null
)";

// Asks the bus itself whether the name is taken. Unlike a call to the secrets service, this
// question does not make the bus start one.
bool secretsNameOwned(const QString& address) {
  QProcess p;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("dbus-send"),
          {QStringLiteral("--session"), QStringLiteral("--print-reply"),
           QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
           QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
           QStringLiteral("string:org.freedesktop.secrets")});
  return p.waitForFinished(5000) && p.exitCode() == 0 &&
         p.readAllStandardOutput().contains("boolean true");
}

}  // namespace

SecretServiceDaemon::SecretServiceDaemon(Keyring keyring) {
  for (const char* tool : {"dbus-run-session", "gnome-keyring-daemon", "dbus-send"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
      m_error = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
      return;
    }
  }
  const QString dir = m_dir.path();
  const QString home = dir + QStringLiteral("/home");
  const QString runtime = dir + QStringLiteral("/run");
  QDir().mkpath(home);
  QDir().mkpath(runtime);
  // The runtime folder is for its owner alone, as the XDG convention for XDG_RUNTIME_DIR requires.
  QFile::setPermissions(runtime,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (!writeFile(dir + QStringLiteral("/start.sh"), kScript) ||
      !writeFile(dir + QStringLiteral("/password"), "throwaway")) {
    m_error = QStringLiteral("cannot prepare the keyring folder");
    return;
  }
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  env.remove(QStringLiteral("DISPLAY"));  // no unlock prompts
  env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  m_process.setProcessEnvironment(env);
  m_process.setStandardOutputFile(QProcess::nullDevice());
  // The bus reports there every service it starts, prompters included.
  m_process.setStandardErrorFile(dir + QStringLiteral("/bus.log"));
  // In the script $1 is the temporary folder and $2 is "login" or "none", which decides whether
  // the daemon gets the password.
  m_process.start(
      QStringLiteral("dbus-run-session"),
      {QStringLiteral("--"), QStringLiteral("sh"), dir + QStringLiteral("/start.sh"), dir,
       keyring == Keyring::Login ? QStringLiteral("login") : QStringLiteral("none")});
  if (!m_process.waitForStarted(5000)) {
    m_error = QStringLiteral("dbus-run-session did not start");
    return;
  }

  // The deadline is looked at between rounds, so a bus query begun just before 15 seconds can
  // still add up to 5 more.
  QDeadlineTimer deadline(15000);
  while (!deadline.hasExpired()) {
    if (m_address.isEmpty()) m_address = readFile(dir + QStringLiteral("/address"));
    // An empty text converts to 0, which stands for a pid not yet known.
    if (!m_daemonPid) m_daemonPid = readFile(dir + QStringLiteral("/pid")).toLongLong();
    if (!m_address.isEmpty() && m_daemonPid && secretsNameOwned(m_address)) {
      // Changed only once the service answers to its name. It holds for the whole process, but a
      // bus connection opened earlier stays on its old bus.
      qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
      return;
    }
    if (m_process.state() == QProcess::NotRunning) break;
    QThread::msleep(50);
  }
  m_error = QStringLiteral("gnome-keyring-daemon did not come up on its session bus");
}

bool SecretServiceDaemon::lockAll() {
  if (!isRunning()) return false;
  GError* error = nullptr;
  // The collections must be loaded with the service; otherwise the list fetched below would be
  // null and nothing would be locked.
  SecretService* service =
      secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
  if (!service) {
    g_error_free(error);
    return false;
  }
  GList* collections = secret_service_get_collections(service);
  const gint count = secret_service_lock_sync(service, collections, nullptr, nullptr, &error);
  // The caller owns both the list and a reference to each collection in it.
  g_list_free_full(collections, g_object_unref);
  g_object_unref(service);
  if (error) g_error_free(error);
  m_locked = true;
  return count > 0;
}

// The log covers the daemon's whole life, so with the shared daemon a prompt from an earlier test
// still counts.
bool SecretServiceDaemon::promptWasAsked() const {
  return readFile(m_dir.path() + QStringLiteral("/bus.log")).contains(QStringLiteral("Prompter"));
}

// Only the first call's keyring counts: after a call with Login, a later call for another kind
// gets the same login daemon. One that failed to start is kept as well, with its error.
SecretServiceDaemon& SecretServiceDaemon::shared(Keyring keyring) {
  static SecretServiceDaemon* daemon = nullptr;
  if (!daemon) {
    daemon = new SecretServiceDaemon(keyring);
    // Runs while the QCoreApplication is being destroyed, earlier than a static object's
    // destructor at exit. Clearing the pointer lets a later call start a new daemon.
    qAddPostRoutine([] {
      delete daemon;
      daemon = nullptr;
    });
  }
  return *daemon;
}

std::shared_ptr<SecureStorageService> startPlatformSettings(const QString& file) {
  // The file name is captured by value, so the factory does not depend on the caller's string.
  auto service =
      std::make_shared<SecureStorageService>([file] { return createPlatformSecureStore(file); });
  await(service->initialize());
  return service;
}

// The value is written through one service and a second is opened on the same file, so a test
// reads it through an object that did not write it. The first still exists while the second
// initializes.
std::shared_ptr<SecureStorageService> writeAndRestart(const QString& file, const QString& key,
                                                      const QString& value) {
  auto first = startPlatformSettings(file);
  EXPECT_TRUE(await(first->isHealthy()));
  await(first->write(key, value));
  return startPlatformSettings(file);
}

// The constructor may have given up before it saw the pid, so the file is read once more while the
// process runs.
SecretServiceDaemon::~SecretServiceDaemon() {
  if (!m_daemonPid && m_process.state() != QProcess::NotRunning)
    m_daemonPid = readFile(m_dir.path() + QStringLiteral("/pid")).toLongLong();
  // A pid of 0 would signal this process's own group. The script became the daemon through exec,
  // so this pid is the daemon's, and its end lets dbus-run-session close the bus.
  if (m_daemonPid > 0) ::kill(static_cast<pid_t>(m_daemonPid), SIGTERM);
  if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(5000)) {
    m_process.kill();
    m_process.waitForFinished(5000);
  }
}

}  // namespace kelvu::test
