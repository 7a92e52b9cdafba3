/*
 * Writes the development log through one Qt category and lets LogCapture objects listen in. The
 * first living capture installs a message handler, which copies each message to all captures and
 * passes it on to the handler before it; the last one to go puts that handler back.
 */
#include "core/logging.h"

#include <QLoggingCategory>
#include <QtGlobal>
#include <vector>

Q_LOGGING_CATEGORY(kelvuLog, "kelvu")

namespace kelvu {

// Declared here because the handler below calls it before its definition.
void captureLine(const QString& line);

namespace {
std::mutex g_capturesMutex;
std::vector<LogCapture*> g_captures;
QtMessageHandler g_previous = nullptr;

void handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  {
    std::lock_guard lock(g_capturesMutex);
    captureLine(msg);
  }
  if (g_previous) g_previous(type, ctx, msg);
}

QString format(const QString& message, const QString& source) {
  // Both arguments are filled in together, so a "%1" inside the source stays as written.
  return source.isEmpty() ? message : QStringLiteral("[%1] %2").arg(source, message);
}
}  // namespace

// The caller holds g_capturesMutex, which keeps the captures alive during the loop.
void captureLine(const QString& line) {
  for (auto* c : g_captures) {
    std::lock_guard lock(c->m_mutex);
    c->m_lines << line;
  }
}

void devLog(const QString& message, const QString& source) {
  qCInfo(kelvuLog).noquote() << format(message, source);
}

void devLogError(const QString& message, const QString& source) {
  qCWarning(kelvuLog).noquote() << format(message, source);
}

LogCapture::LogCapture() {
  std::lock_guard lock(g_capturesMutex);
  if (g_captures.empty()) g_previous = qInstallMessageHandler(handler);
  g_captures.push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(g_capturesMutex);
  std::erase(g_captures, this);
  if (g_captures.empty()) qInstallMessageHandler(g_previous);
}

QStringList LogCapture::lines() const {
  std::lock_guard lock(m_mutex);
  return m_lines;
}

void LogCapture::clear() {
  std::lock_guard lock(m_mutex);
  m_lines.clear();
}

}  // namespace kelvu
