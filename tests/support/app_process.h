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
  QString homeDir() const { return m_dir.path() + QStringLiteral("/home"); }
  QProcess& process() { return m_process; }
  // The program's error output (its log) is kept in a file and passed on to this process's
  // error output when the object goes; a QML warning in it fails the running test then.
  // captureLog() (before start()) keeps it from being passed on, and drops the standard output.
  void captureLog() { m_captureLog = true; }
  // What the program wrote to its error output so far.
  QString log();
  QProcessEnvironment& environment() { return m_env; }
  // Starts the program through this command (a profiler), the program's path and arguments
  // after it; process() is then the command's process.
  void wrapIn(QStringList command) { m_wrapper = std::move(command); }

 private:
  QTemporaryDir m_dir;
  QProcessEnvironment m_env;
  QProcess m_process;
  QString logFile() const;

  QStringList m_wrapper;
  bool m_captureLog = false;
  bool m_started = false;
};

}  // namespace kelvu::test
