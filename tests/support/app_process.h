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
  // Asks the window to close, as a window manager's close button does.
  static bool closeWindow(quint64 window);
  QString workDir() const { return m_dir.path() + QStringLiteral("/work"); }
  QProcess& process() { return m_process; }
  // What the program wrote to its error output (its log) so far; only for a program started
  // after captureLog().
  void captureLog() { m_captureLog = true; }
  QString log();
  QProcessEnvironment& environment() { return m_env; }

 private:
  QTemporaryDir m_dir;
  QProcessEnvironment m_env;
  QProcess m_process;
  bool m_captureLog = false;
  QString m_log;
};

}  // namespace kelvu::test
