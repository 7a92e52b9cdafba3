#pragma once
// Starts the real application binary in a throw-away working folder and home.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kelvu::test {

class AppProcess {
 public:
  AppProcess();
  ~AppProcess();
  void start(const QStringList& args = {});
  // X window id of the top-level window with this exact title, or 0.
  static quint64 findWindow(const QString& title);
  QString workDir() const { return m_dir.path() + QStringLiteral("/work"); }
  QProcess& process() { return m_process; }
  QProcessEnvironment& environment() { return m_env; }

 private:
  QTemporaryDir m_dir;
  QProcessEnvironment m_env;
  QProcess m_process;
};

}  // namespace kelvu::test
