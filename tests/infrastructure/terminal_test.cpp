// The terminals table through its repository: look-ups, the stored list, and the theme and
// layout choices kept per terminal.
// ctest-label: integration

#include <gtest/gtest.h>

#include "infrastructure/terminal/terminal_repository_impl.h"
#include "support/async.h"
#include "support/catalogue_db.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using kelvu::test::await;

namespace {

// Exercises a terminal repository against a test database, waiting for each asynchronous call
// before the next one runs. Rows go in as companions that carry only an id, a name and the light
// theme, and come back as full terminals with both layouts filled in. The tests then change the
// theme and layouts by id and read the rows back to see which changed. The fixture gives each test
// its own database and repository.
TerminalsCompanion terminal(qint64 id, const QString& name) {
  TerminalsCompanion t;
  t.id = id;
  t.name = name;
  t.themeMode = QStringLiteral("light");
  return t;
}

class TerminalTest : public ::testing::Test {
 protected:
  test::TestDatabase t;
  // Must stay below t: members are built in declaration order, and this one takes t.db.
  TerminalRepositoryImpl repository{t.db};
};

TEST_F(TerminalTest, ListingOpensTheDatabaseAndMissingIdsGiveNone) {
  // Has to run before any repository call, since the first listing is what opens the database.
  ASSERT_FALSE(t.db->isReady());
  EXPECT_TRUE(await(repository.getTerminals()).isEmpty());
  EXPECT_TRUE(t.db->isReady());
  EXPECT_EQ(await(repository.getTerminal(7)), std::nullopt);

  await(repository.insertTerminalsList(
      {terminal(7, QStringLiteral("Till 1")), terminal(9, QStringLiteral("Till 2"))}));
  // The two layouts were not set on insert, so these are the values a newly stored terminal starts
  // with.
  const Terminal expected{7, QStringLiteral("Till 1"), QStringLiteral("light"),
                          QStringLiteral("category_list_horizontal"),
                          QStringLiteral("product_grid_small")};
  EXPECT_EQ(await(repository.getTerminal(7)), expected);
  EXPECT_EQ(await(repository.getTerminals()).size(), 2);
}

TEST_F(TerminalTest, ChoicesAreKeptPerTerminalUntilTheListIsStoredAgain) {
  await(repository.insertTerminalsList(
      {terminal(1, QStringLiteral("A")), terminal(2, QStringLiteral("B"))}));
  await(repository.updateTerminalProductLayout(1, QStringLiteral("product_list")));
  await(repository.updateTerminalCategoryLayout(1, QStringLiteral("category_grid")));
  // Read after both layout updates, so the copy carries product_list and category_grid along with
  // the new theme.
  const Terminal dark = await(repository.getTerminal(1))->withThemeMode(QStringLiteral("dark"));
  EXPECT_EQ(await(repository.updateTerminal(dark)), dark);

  EXPECT_EQ(await(repository.getTerminal(1)), dark);
  EXPECT_EQ(dark.productLayoutType, QStringLiteral("product_list"));
  EXPECT_EQ(dark.categoryLayoutType, QStringLiteral("category_grid"));
  EXPECT_EQ(await(repository.getTerminal(2))->productLayoutType,
            QStringLiteral("product_grid_small"));

  // Storing the list again starts the choices over.
  await(repository.insertTerminalsList({terminal(1, QStringLiteral("A renamed"))}));
  // Id 1 was already stored; the second insert replaces its values instead of failing on the
  // duplicate.
  const auto reset = await(repository.getTerminal(1));
  EXPECT_EQ(reset->name, QStringLiteral("A renamed"));
  EXPECT_EQ(reset->themeMode, QStringLiteral("light"));
  EXPECT_EQ(reset->productLayoutType, QStringLiteral("product_grid_small"));
  EXPECT_EQ(reset->categoryLayoutType, QStringLiteral("category_list_horizontal"));
}

TEST_F(TerminalTest, WritesForAnUnknownTerminalChangeNothing) {
  await(repository.insertTerminalsList({terminal(1, QStringLiteral("A"))}));
  const auto before = await(repository.getTerminals());
  await(repository.updateTerminalProductLayout(5, QStringLiteral("product_list")));
  await(repository.updateTerminalCategoryLayout(5, QStringLiteral("category_grid")));
  const Terminal ghost{5, QStringLiteral("ghost"), QStringLiteral("dark"), QStringLiteral("x"),
                       QStringLiteral("y")};
  // The argument comes back even though no row 5 exists, so only the listing below shows that
  // nothing was stored.
  EXPECT_EQ(await(repository.updateTerminal(ghost)), ghost);
  EXPECT_EQ(await(repository.getTerminals()), before);
}

}  // namespace
