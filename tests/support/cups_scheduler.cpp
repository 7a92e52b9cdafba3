/*
 * Runs a private cupsd as a child process and drives it with the CUPS command-line tools. start()
 * writes two configuration files into the temporary folder, launches the daemon and polls its
 * socket; the queue methods need that to have succeeded, since run() points each tool at the same
 * socket. The folder also holds the log that errorLog() reads.
 */
#include "support/cups_scheduler.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcessEnvironment>

#include "support/async.h"

namespace kelvu::test {

namespace {
const QString kCupsd = QStringLiteral("/usr/sbin/cupsd");

bool writeFile(const QString& path, const QString& text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}
}  // namespace

bool CupsScheduler::isInstalled() {
  return QFile::exists(kCupsd) && QFile::exists(QStringLiteral("/usr/sbin/lpadmin"));
}

CupsScheduler::CupsScheduler() = default;

CupsScheduler::~CupsScheduler() {
  // The daemon must be gone before the members are destroyed, because m_dir then removes the
  // folder it works in. It gets 5 seconds to end by itself, then is killed.
  if (m_process.state() != QProcess::NotRunning) {
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) m_process.kill();
    m_process.waitForFinished(2000);
  }
}

bool CupsScheduler::start() {
  if (!isInstalled() || !m_dir.isValid()) return false;
  const QString root = m_dir.path();
  for (const char* sub : {"spool", "tmp", "cache", "state", "ppd"})
    QDir(root).mkpath(QString::fromLatin1(sub));
  // Anyone on the socket may do anything: the socket lives in the test's own folder.
  const QString conf = QStringLiteral(
                           "Listen %1\nLogLevel warn\nBrowsing Off\nWebInterface No\n"
                           "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                           "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                           "    Allow all\n  </Limit>\n</Policy>\n")
                           .arg(serverAddress());
  // arg() replaces every %1 with the folder. FileDevice Yes is what lets addRawQueue take file:
  // addresses.
  const QString files =
      QStringLiteral(
          "ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
          "StateDir %1/state\nErrorLog %1/error_log\nAccessLog %1/access_log\n"
          "PageLog %1/page_log\nFileDevice Yes\nSystemGroup root\n")
          .arg(root);
  if (!writeFile(root + QStringLiteral("/cupsd.conf"), conf) ||
      !writeFile(root + QStringLiteral("/cups-files.conf"), files))
    return false;
  m_process.setProcessChannelMode(QProcess::MergedChannels);
  // With -f cupsd stays in the foreground; if it forked away, m_process would see its child end
  // and isRunning() would turn false.
  m_process.start(kCupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + "/cupsd.conf",
                           QStringLiteral("-s"), root + "/cups-files.conf"});
  if (!m_process.waitForStarted(5000)) return false;
  return waitUntil(
             [this] {
               // A daemon that has died ends the wait at once instead of using up the 10 seconds;
               // the isRunning() after the wait then turns that into false.
               if (!isRunning()) return true;
               QLocalSocket probe;
               probe.connectToServer(serverAddress());
               return probe.waitForConnected(100);
             },
             std::chrono::seconds(10)) &&
         isRunning();
}

bool CupsScheduler::run(const QString& tool, const QStringList& args) {
  QProcess p;
  auto env = QProcessEnvironment::systemEnvironment();
  // Set for the tool alone; the test's own environment stays as it was.
  env.insert(QStringLiteral("CUPS_SERVER"), serverAddress());
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("/usr/sbin/") + tool, args);
  // A crashed tool has no valid exit code, so the exit status is checked first.
  return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool CupsScheduler::addRawQueue(const QString& name, const QString& deviceUri, bool makeDefault) {
  // The place of -E matters: after -p it enables the queue and accepts jobs, before it lpadmin
  // would read it as a request for encryption.
  if (!lpadmin({QStringLiteral("-p"), name, QStringLiteral("-v"), deviceUri, QStringLiteral("-E")}))
    return false;
  // If this second call fails the result is false, yet the queue stays added.
  return !makeDefault || lpadmin({QStringLiteral("-d"), name});
}

bool CupsScheduler::stopQueue(const QString& name) {
  return run(QStringLiteral("cupsdisable"), {name});
}

QString CupsScheduler::errorLog() const {
  QFile f(m_dir.path() + QStringLiteral("/error_log"));
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace kelvu::test
