#pragma once
// Every test fails on a QML warning or error (binding loops, type errors, images that do not
// load, ...): test_main installs a message handler that turns each one into a test failure, and
// AppProcess does the same with the program it started.

#include <QString>
#include <QtGlobal>

namespace kelvu::test {

// Installs the handler (test_main does, once, before the tests run, unless
// KELVU_FAIL_ON_QML_WARNINGS=0).
void failOnQmlWarnings();
// Whether the handler is installed.
bool failingOnQmlWarnings();
// A QML warning seen outside this process (in the log of a program a test started): fails the
// running test like one of this process's own, unless expected. Nothing when not failing on
// QML warnings.
void reportQmlWarning(const QString& origin, const QString& message);
// Whether a line of a log is a QML engine's warning or error.
bool isQmlWarningLine(const QString& line);
// QML warnings seen in this process outside any test (each one inside a test failed it).
int qmlWarningCount();

// While alive, QML warnings containing `needle` (and, when given, `source`: the QML file that
// reports it, such as "CustomAvatarWidget.qml") are expected and do not fail the test: a test of
// how the program reports a broken QML file, or of a picture that deliberately cannot load.
// Keep both narrow, so that any other warning still fails the test.
class ExpectedQmlWarning {
 public:
  explicit ExpectedQmlWarning(QString needle, QString source = {});
  ~ExpectedQmlWarning();
  ExpectedQmlWarning(const ExpectedQmlWarning&) = delete;
  ExpectedQmlWarning& operator=(const ExpectedQmlWarning&) = delete;
  // How many warnings it excused.
  int seen() const;

 private:
  QString m_needle;
  QString m_source;
};

}  // namespace kelvu::test
