#include "support/app_process.h"

#include <QDir>
#include <QRegularExpression>

#include "support/paths.h"

namespace kelvu::test {

AppProcess::AppProcess() : m_env(QProcessEnvironment::systemEnvironment()) {
  const QString home = m_dir.path() + QStringLiteral("/home");
  QDir().mkpath(home);
  QDir().mkpath(workDir());
  m_env.insert(QStringLiteral("HOME"), home);
  m_env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
  m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
  m_env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
  m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  m_env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
}

AppProcess::~AppProcess() {
  if (m_process.state() != QProcess::NotRunning) {
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
  }
}

void AppProcess::start(const QStringList& args) {
  m_process.setProcessEnvironment(m_env);
  m_process.setWorkingDirectory(workDir());
  m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process.start(binaryDir() + QStringLiteral("/bin/kelvu"), args);
}

quint64 AppProcess::findWindow(const QString& title) {
  QProcess p;
  p.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
  if (!p.waitForFinished(10000)) return 0;
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const QRegularExpression re(
      QStringLiteral("^\\s*(0x[0-9a-f]+) \"%1\":").arg(QRegularExpression::escape(title)),
      QRegularExpression::MultilineOption);
  const auto m = re.match(out);
  return m.hasMatch() ? m.captured(1).toULongLong(nullptr, 16) : 0;
}

}  // namespace kelvu::test
