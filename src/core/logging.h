#pragma once
// The development log. Every line names its source ("AuthInterceptor", "SecureStorageService")
// so that a reader can follow one component through a run. Nothing secret is ever passed here.

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

namespace kelvu {

void devLog(const QString& message, const QString& source = {});
void devLogError(const QString& message, const QString& source = {});

// Collects every line written to the development log (and every other Qt log message) while
// it lives; tests use it to check what was, and what was never, logged.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  QStringList lines() const;
  QString text() const { return lines().join(QLatin1Char('\n')); }
  bool contains(const QString& needle) const { return text().contains(needle); }
  void clear();

 private:
  friend void captureLine(const QString& line);
  mutable std::mutex m_mutex;
  QStringList m_lines;
};

}  // namespace kelvu
