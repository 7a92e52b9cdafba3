#pragma once
// The start-up log "debug_log_flutter.txt" in the working folder. Nothing touches the file
// until an error is appended; each error is one UTF-8 line.

#include <QString>

namespace kelvu {

class StartupLog {
 public:
  static constexpr const char* kFileName = "debug_log_flutter.txt";
  explicit StartupLog(QString path = QString::fromLatin1(kFileName)) : m_path(std::move(path)) {}
  void append(const QString& line) const;
  const QString& path() const { return m_path; }

 private:
  QString m_path;
};

}  // namespace kelvu
