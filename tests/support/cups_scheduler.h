#pragma once
// A print scheduler of the test's own: cupsd in the foreground with its configuration, spool
// and socket in a temporary folder, so that tests can list and print to real queues without
// touching the machine's printers. Clients reach it through CUPS_SERVER, which is read once per
// thread: set it (serverAddress()) before the process first talks to a scheduler.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kelvu::test {

class CupsScheduler {
 public:
  static bool isInstalled();

  CupsScheduler();
  ~CupsScheduler();
  CupsScheduler(const CupsScheduler&) = delete;
  CupsScheduler& operator=(const CupsScheduler&) = delete;

  // Starts the scheduler and waits until it accepts connections.
  bool start();
  bool isRunning() const { return m_process.state() == QProcess::Running; }
  // The scheduler's socket, for CUPS_SERVER.
  QString serverAddress() const { return m_dir.path() + QStringLiteral("/cups.sock"); }
  // Adds an enabled raw queue writing to `deviceUri` (file:// or socket://).
  bool addRawQueue(const QString& name, const QString& deviceUri, bool makeDefault = false);
  // Stops a queue (it still accepts jobs but prints none until started again).
  bool stopQueue(const QString& name);
  QString errorLog() const;

 private:
  bool lpadmin(const QStringList& args) { return run(QStringLiteral("lpadmin"), args); }
  bool run(const QString& tool, const QStringList& args);
  QTemporaryDir m_dir{QStringLiteral("/tmp/kelvu-cups-XXXXXX")};
  QProcess m_process;
};

}  // namespace kelvu::test
