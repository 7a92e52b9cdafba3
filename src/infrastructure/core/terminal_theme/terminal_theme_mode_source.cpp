#include "infrastructure/core/terminal_theme/terminal_theme_mode_source.h"

#include "infrastructure/datasources/app_database.h"

namespace kelvu {

QCoro::Task<std::optional<QString>> DatabaseTerminalThemeModeSource::firstTerminalThemeMode() {
  auto database = m_database;
  co_return co_await database->run([](db::Connection& c) -> std::optional<QString> {
    // Any row will do: a device is bound to one terminal.
    const auto row = c.selectOne(QStringLiteral("SELECT \"theme_mode\" FROM \"terminals\""));
    if (!row) return std::nullopt;
    return row->value(QStringLiteral("theme_mode")).toString();
  });
}

}  // namespace kelvu
