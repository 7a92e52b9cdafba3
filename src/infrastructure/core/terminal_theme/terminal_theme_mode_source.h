#pragma once
// The theme mode stored with the terminal, which decides the theme at start.

#include <qcoro/qcorotask.h>

#include <QString>
#include <memory>
#include <optional>

namespace kelvu {

class AppDatabase;

class TerminalThemeModeSource {
 public:
  virtual ~TerminalThemeModeSource() = default;
  // The theme mode of the first row of the terminals table; none when the table is empty.
  // Throws when the database cannot be read.
  virtual QCoro::Task<std::optional<QString>> firstTerminalThemeMode() = 0;
};

class DatabaseTerminalThemeModeSource : public TerminalThemeModeSource {
 public:
  explicit DatabaseTerminalThemeModeSource(std::shared_ptr<AppDatabase> database)
      : m_database(std::move(database)) {}
  QCoro::Task<std::optional<QString>> firstTerminalThemeMode() override;

 private:
  std::shared_ptr<AppDatabase> m_database;
};

}  // namespace kelvu
