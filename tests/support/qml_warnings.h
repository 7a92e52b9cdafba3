#pragma once
// Every test fails on a QML warning or error (binding loops, type errors, images that do not
// load, ...): test_main installs a message handler that turns each one into a test failure, and
// AppProcess does the same with the program it started.

#include <QString>
#include <QtGlobal>

namespace kelvu::test {

// Installs the handler (test_main does, once, before the tests run).
void failOnQmlWarnings();
// Whether a line of a log is a QML engine's warning or error.
bool isQmlWarningLine(const QString& line);
// QML warnings seen in this process so far (also those outside any test).
int qmlWarningCount();

// While alive, QML warnings containing `needle` are expected (a test of how the program reports
// a broken QML file) and do not fail the test.
class ExpectedQmlWarning {
 public:
  explicit ExpectedQmlWarning(QString needle);
  ~ExpectedQmlWarning();
  ExpectedQmlWarning(const ExpectedQmlWarning&) = delete;
  ExpectedQmlWarning& operator=(const ExpectedQmlWarning&) = delete;
  // How many warnings it excused.
  int seen() const;

 private:
  QString m_needle;
};

}  // namespace kelvu::test
