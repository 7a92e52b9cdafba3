// ctest-label: integration
#include "infrastructure/core/terminal_theme/terminal_theme_mode_source.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "infrastructure/datasources/app_database.h"
#include "infrastructure/datasources/migrations/schema_migrations.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

TEST(DatabaseTerminalThemeModeSource, ReadsTheStoredModeOfTheTerminal) {
  QTemporaryDir docs;
  ASSERT_TRUE(docs.isValid());
  AppDatabaseOptions options;
  options.documentsDir = docs.path();
  options.schema = db::appSchemaHooks({});
  auto database = std::make_shared<AppDatabase>(options);
  DatabaseTerminalThemeModeSource source(database);

  EXPECT_EQ(test::await(source.firstTerminalThemeMode()), std::nullopt);

  test::await(database->run([](db::Connection& c) {
    c.execute("INSERT INTO terminals (id, name, theme_mode) VALUES (?, ?, ?)",
              {7, "Till 1", "dark"});
  }));
  EXPECT_EQ(test::await(source.firstTerminalThemeMode()), QString("dark"));
}

}  // namespace
