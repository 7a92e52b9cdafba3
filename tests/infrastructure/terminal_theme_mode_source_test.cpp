// ctest-label: integration
#include "infrastructure/core/terminal_theme/terminal_theme_mode_source.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "infrastructure/datasources/app_database.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/temp_app_database.h"

using namespace kelvu;

namespace {

// Reads a theme mode from a temporary database, first with no terminal stored, which gives none,
// then after one row is inserted by plain SQL.
TEST(DatabaseTerminalThemeModeSource, ReadsTheStoredModeOfTheTerminal) {
  // Declared first so that it is destroyed last, after the source and database using the
  // directory.
  QTemporaryDir docs;
  ASSERT_TRUE(docs.isValid());
  auto database = std::make_shared<AppDatabase>(test::testDatabaseOptions(docs.path()));
  DatabaseTerminalThemeModeSource source(database);

  EXPECT_EQ(test::await(source.firstTerminalThemeMode()), std::nullopt);

  test::await(database->run([](db::Connection& c) {
    c.execute("INSERT INTO terminals (id, name, theme_mode) VALUES (?, ?, ?)",
              {7, "Till 1", "dark"});
  }));
  EXPECT_EQ(test::await(source.firstTerminalThemeMode()), QString("dark"));
}

}  // namespace
