/*
 * Turns QML messages into failures of the running GoogleTest test. The installed handler passes
 * each message on to the handler before it, picks out those that come from QML and gives them to
 * reportQmlWarning(), which callers can also feed with lines from another program's log. There a
 * message is checked against the expectations that living ExpectedQmlWarning objects keep in one
 * shared list, and fails the test when none matches.
 */
#include "support/qml_warnings.h"

#include <gtest/gtest.h>

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <atomic>
#include <utility>

namespace kelvu::test {

namespace {
std::atomic<int> g_count{0};
QtMessageHandler g_previous = nullptr;

struct Expected {
  QString needle;
  QString source;
  int seen = 0;
};
std::atomic<bool> g_installed{false};
// Guards g_expected, since Qt may call the message handler from any thread.
QMutex g_expectedMutex;
QList<std::pair<const ExpectedQmlWarning*, Expected>> g_expected;

// A QML warning names its source: a qrc:, file: or relative .qml/.js address with a line.
bool fromQmlSource(const QString& text) {
  // The line number is required: "qrc:/ui/Main.qml:12" matches, a bare "Main.qml" does not.
  static const QRegularExpression source(
      QStringLiteral("(?:^|\\s|\")(?:qrc:|file:)?[^\\s\"]*\\.(?:qml|js|mjs):\\d+"));
  return source.match(text).hasMatch();
}

bool excused(const QString& message, const QString& file) {
  QMutexLocker lock(&g_expectedMutex);
  // Only the first match counts the message: when two living expectations overlap, the older one's
  // seen() grows and the newer one's does not.
  for (auto& [owner, expected] : g_expected) {
    if (message.contains(expected.needle) &&
        (expected.source.isEmpty() || file.contains(expected.source) ||
         message.contains(expected.source))) {
      ++expected.seen;
      return true;
    }
  }
  return false;
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (g_previous) g_previous(type, context, message);
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  const QString file = QString::fromUtf8(context.file ? context.file : "");
  const QString category = QString::fromUtf8(context.category ? context.category : "");
  const bool qml = category == QLatin1String("qml") || category == QLatin1String("js") ||
                   category.startsWith(QLatin1String("qt.qml")) ||
                   file.endsWith(QLatin1String(".qml")) || file.endsWith(QLatin1String(".js")) ||
                   isQmlWarningLine(message);
  if (!qml) return;
  reportQmlWarning(file, message);
}
}  // namespace

void reportQmlWarning(const QString& origin, const QString& message) {
  // Until the handler is installed, excused() is not even asked, so seen() stays 0.
  if (!g_installed || excused(message, origin)) return;
  // One outside a test (static teardown) still makes the program exit non-zero: test_main
  // checks qmlWarningCount().
  if (!::testing::UnitTest::GetInstance()->current_test_info()) ++g_count;
  ADD_FAILURE() << "QML warning: " << (origin.isEmpty() ? "" : origin.toStdString() + ": ")
                << message.toStdString();
}

bool isQmlWarningLine(const QString& line) {
  return line.contains(QLatin1String("Binding loop detected")) ||
         line.startsWith(QLatin1String("QML ")) || line.contains(QLatin1String(": QML ")) ||
         fromQmlSource(line);
}

void failOnQmlWarnings() {
  // A second installation would return handler itself as g_previous, and it would then call itself
  // without end.
  if (g_installed.exchange(true)) return;
  g_previous = qInstallMessageHandler(handler);
}

bool failingOnQmlWarnings() { return g_installed; }

int qmlWarningCount() { return g_count.load(); }

ExpectedQmlWarning::ExpectedQmlWarning(QString needle, QString source)
    : m_needle(std::move(needle)), m_source(std::move(source)) {
  QMutexLocker lock(&g_expectedMutex);
  g_expected.append({this, Expected{m_needle, m_source, 0}});
}

ExpectedQmlWarning::~ExpectedQmlWarning() {
  QMutexLocker lock(&g_expectedMutex);
  g_expected.removeIf([this](const auto& e) { return e.first == this; });
}

int ExpectedQmlWarning::seen() const {
  QMutexLocker lock(&g_expectedMutex);
  for (const auto& [owner, expected] : g_expected)
    if (owner == this) return expected.seen;
  return 0;
}

}  // namespace kelvu::test
