// Tile layouts: their storage texts and grids, the layout service over the settings store, and
// the layout holder with the terminal row of the paired terminal watcher.
// ctest-label: integration
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "application/terminal_layout/terminal_layout_bloc.h"
#include "infrastructure/organizations/organization_local_repository.h"
#include "infrastructure/staff/staff_repository.h"
#include "infrastructure/terminal/terminal_repository_impl.h"
#include "infrastructure/terminal_layout/terminal_layout_service.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"
#include "support/qt_gtest_printers.h"
#include "support/sales_data.h"

using namespace kelvu;
using namespace kelvu::terminal_layout_event;
using test::await;
using test::waitUntil;

namespace {

TEST(LayoutTypes, StorageTextsReadBackExactlyAndAnythingElseIsTheDefault) {
  struct Case {
    const char* text;
    ProductLayoutType product;
    CategoryLayoutType category;
  };
  // Matching is exact, prefix and case included. "product_modern" is no category text, so the
  // category side falls back to listHorizontal, and "Product_Modern" matches neither side.
  const Case cases[] = {
      {"product_modern", ProductLayoutType::modern, CategoryLayoutType::listHorizontal},
      {"category_compact", ProductLayoutType::gridSmall, CategoryLayoutType::compact},
      {"Product_Modern", ProductLayoutType::gridSmall, CategoryLayoutType::listHorizontal},
      {"", ProductLayoutType::gridSmall, CategoryLayoutType::listHorizontal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(layoutFromString<ProductLayoutType>(QString::fromUtf8(c.text)), c.product);
    EXPECT_EQ(layoutFromString<CategoryLayoutType>(QString::fromUtf8(c.text)), c.category);
  }
  // Walks both enums through their underlying values 0 to 4. A value added after those is not
  // covered until this bound is raised.
  for (int i = 0; i < 5; ++i) {
    const auto p = static_cast<ProductLayoutType>(i);
    const auto k = static_cast<CategoryLayoutType>(i);
    EXPECT_EQ(layoutFromString<ProductLayoutType>(layoutValue(p)), p);
    EXPECT_EQ(layoutFromString<CategoryLayoutType>(layoutValue(k)), k);
    // Guards the pairing of type and configuration: a configuration filed under the wrong type
    // would show here.
    EXPECT_EQ(layoutConfig(p).layoutType, p);
    EXPECT_EQ(layoutConfig(k).layoutType, k);
  }
  // valueText gives the enum's name and the value's name, layoutValue the text that is stored. The
  // two are not interchangeable, as only the second is shown to read back.
  EXPECT_EQ(valueText(ProductLayoutType::gridSmall), "ProductLayoutType.gridSmall");
  EXPECT_EQ(layoutValue(CategoryLayoutType::listHorizontal), "category_list_horizontal");
}

TEST(LayoutTypes, ColumnsAreTheWholeTilesThatFitWithinTheLimits) {
  const auto& grid = layoutConfig(ProductLayoutType::gridSmall);  // 160 wide, 3 to 7 columns
  // 1000 / 160 = 6.25, so 6 whole tiles fit. 300 / 160 gives 1, raised to the lower limit 3, and
  // 2000 / 160 gives 12, cut to the upper limit 7.
  EXPECT_EQ(grid.getCrossAxisCount(1000), 6);
  EXPECT_EQ(grid.getCrossAxisCount(300), 3);
  EXPECT_EQ(grid.getCrossAxisCount(2000), 7);
  // An unbounded width gives the lower limit, not the upper one, and so does NaN below. Neither
  // can be converted to an integer in a defined way, so they need handling before the division's
  // result is used.
  EXPECT_EQ(grid.getCrossAxisCount(std::numeric_limits<double>::infinity()), 3);
  EXPECT_EQ(grid.getCrossAxisCount(std::nan("")), 3);
  EXPECT_EQ(layoutConfig(CategoryLayoutType::listHorizontal).getCrossAxisCount(1000), 4);
  EXPECT_EQ(layoutConfig(ProductLayoutType::listHorizontal).getCrossAxisCount(800), 2);
  const auto& modern = layoutConfig(ProductLayoutType::modern);
  EXPECT_EQ(std::tuple(modern.padding, modern.spacing), std::tuple(12.0, 8.0));
  const auto& list = layoutConfig(CategoryLayoutType::listHorizontal);
  EXPECT_EQ(std::tuple(list.padding, list.spacing), std::tuple(8.0, 6.0));
}

TEST(TerminalLayoutService, PercentagesAreStoredAsNumbersAndReadBackAsTheyWere) {
  auto settings =
      test::makeTestSettings({{"productLayout", "PRODUCT_MODERN"},
                              {"customPricePercentages", QStringLiteral("12.5|;|ten")}});
  TerminalLayoutService service(settings.helper);
  EXPECT_EQ(await(service.getCurrentProductLayout()), ProductLayoutType::gridSmall);
  EXPECT_TRUE(service.hasLocalProductLayout());
  EXPECT_FALSE(service.hasLocalCategoryLayout());
  EXPECT_EQ(await(service.getCurrentCategoryLayout()), CategoryLayoutType::listHorizontal);
  // The texts are split at "|;|". An entry that is no number becomes 0.0 instead of being dropped,
  // so "12.5|;|ten" still gives two entries.
  EXPECT_EQ(await(service.getCustomPricePercentages()), (QList<double>{12.5, 0.0}));

  // Order and duplicates are kept, and whole numbers are written with a decimal part, 7 as "7.0".
  await(service.setCustomPricePercentages({7, 12.5, 7}));
  EXPECT_EQ(settings.store->entries.value("customPricePercentages"), "7.0|;|12.5|;|7.0");
  // An empty list is stored as an empty text, which is not the same as no entry: the first reads
  // back as no percentages, the second, checked below with new settings, as 15, 20, 30 and 50.
  await(service.setCustomPricePercentages({}));
  EXPECT_EQ(settings.store->entries.value("customPricePercentages"), "");
  EXPECT_EQ(await(service.getCustomPricePercentages()), QList<double>{});
  EXPECT_EQ(
      await(TerminalLayoutService(test::makeTestSettings().helper).getCustomPricePercentages()),
      (QList<double>{15, 20, 30, 50}));

  await(service.setCategoryLayout(CategoryLayoutType::modern));
  EXPECT_EQ(settings.store->entries.value("categoryLayout"), "category_modern");
}

// Terminal rows whose layout writes can be made to fail.
class Terminals : public TerminalRepositoryImpl {
 public:
  using TerminalRepositoryImpl::TerminalRepositoryImpl;
  // The failure comes before the real write, so the row keeps its old text. As this is a
  // coroutine, the exception reaches the caller when it awaits the task.
  QCoro::Task<> updateTerminalProductLayout(qint64 id, QString layout) override {
    if (failWrites) throw LocalFailureException(QStringLiteral("disk I/O error"));
    co_await TerminalRepositoryImpl::updateTerminalProductLayout(id, layout);
  }
  QCoro::Task<> updateTerminalCategoryLayout(qint64 id, QString layout) override {
    if (failWrites) throw LocalFailureException(QStringLiteral("disk I/O error"));
    co_await TerminalRepositoryImpl::updateTerminalCategoryLayout(id, layout);
  }
  // Looked at on each call, so a test can switch failures on and off between events on the same
  // holder.
  bool failWrites = false;
};

// Runs the layout holder over a real test database and an in-memory settings store. Holders made
// in one test share both, so a second one reads what the first stored, as after a restart.
class TerminalLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Staff member 7 and terminal 5 match the ids in the settings below, which is what lets the
    // watcher find them.
    data.addStaff(7);
    await(data.db->run([](db::Connection& c) {
      // The row's texts differ from what the tests write, so an untouched row can be told from a
      // written one. 'nonsense' is no known layout and has to read as the default.
      c.execute(
          "INSERT INTO terminals (id, name, theme_mode, category_layout_type, "
          "product_layout_type) VALUES (5, 'Till', 'light', 'category_modern', 'nonsense')");
    }));
  }
  // A holder as the root view makes it; `withTerminal`: its watcher has read terminal 5.
  std::shared_ptr<TerminalLayoutBloc> makeBloc(bool withTerminal) {
    // Until it is sent the fetch event this watcher holds no terminal, and a holder built on it
    // keeps its changes in the settings alone.
    watcher = std::make_shared<TerminalWatcherBloc>(
        terminals, std::make_shared<StaffRepository>(data.db), settings.helper, nullptr,
        std::make_shared<OrganizationLocalRepository>(data.db));
    auto bloc = std::make_shared<TerminalLayoutBloc>(layouts, terminals, watcher);
    if (withTerminal) {
      watcher->add(terminal_watcher_event::FetchedTerminalAndStaffData{});
      // A change sent before the terminal has been read would find none and skip the row, so the
      // holder is handed out only after that.
      EXPECT_TRUE(waitUntil([&] { return watcher->state().terminal.has_value(); }));
    }
    return bloc;
  }
  // A column name cannot be bound as an SQL parameter, so it is put into the text. Pass only
  // literals from the tests.
  QString rowColumn(const char* column) {
    return await(data.db->run([column](db::Connection& c) {
      return c
          .selectOne(
              QStringLiteral("SELECT %1 FROM terminals WHERE id = 5").arg(QLatin1String(column)))
          ->first()
          .toString();
    }));
  }
  bool settled(TerminalLayoutBloc& bloc) {
    return waitUntil([&] { return !bloc.state().isLoading; });
  }

  // The order of these members matters: `terminals` is built from data.db and `layouts` from
  // settings.helper. Destruction runs the other way, so the database goes after those that use it.
  test::SalesData data;
  test::TestSettings settings = test::makeTestSettings(
      {{"selectedPosTerminalId", "5"}, {"selectedOrganizationId", "1"}, {"sessionUserId", "7"}});
  std::shared_ptr<Terminals> terminals = std::make_shared<Terminals>(data.db);
  std::shared_ptr<TerminalLayoutService> layouts =
      std::make_shared<TerminalLayoutService>(settings.helper);
  std::shared_ptr<TerminalWatcherBloc> watcher;
};

TEST_F(TerminalLayoutTest, AFirstStartShowsTheDefaults) {
  auto bloc = makeBloc(false);
  QList<TerminalLayoutState> seen;
  // Ties the connection to this test. Declared after `seen`, it is destroyed first and disconnects
  // the lambda before the list it writes to is gone.
  QObject receiver;
  QObject::connect(bloc.get(), &BlocBase::stateChanged, &receiver, [&] { seen << bloc->state(); });
  bloc->add(terminal_layout_event::Started{});
  // A start gives two states, loading and then the result. With nothing stored, the result equals
  // a default-constructed state.
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
  EXPECT_TRUE(seen[0].isLoading);
  EXPECT_EQ(seen[1], TerminalLayoutState{});
  EXPECT_EQ(bloc->state().currentProductConfig, layoutConfig(ProductLayoutType::gridSmall));
  EXPECT_EQ(bloc->state().customPricePercentages, (QList<double>{15, 20, 30, 50}));
}

TEST_F(TerminalLayoutTest, TheTerminalRowFillsOnlyWhatTheInstallationHasNotChosen) {
  // Nothing stored: the row's texts, an unknown one as the default, and both stored here.
  auto bloc = makeBloc(false);
  // The arguments are the category text, then the product text.
  bloc->add(LayoutLoadedFromTerminal{"category_modern", "nonsense"});
  ASSERT_TRUE(
      waitUntil([&] { return bloc->state().currentCategoryLayout == CategoryLayoutType::modern; }));
  EXPECT_EQ(bloc->state().currentProductLayout, ProductLayoutType::gridSmall);
  EXPECT_EQ(bloc->state().currentCategoryConfig, layoutConfig(CategoryLayoutType::modern));
  EXPECT_EQ(settings.store->entries.value("categoryLayout"), "category_modern");
  // The default that replaced the unknown text is stored as well, so both layouts now count as
  // chosen here and the next row changes neither.
  EXPECT_EQ(settings.store->entries.value("productLayout"), "product_grid_small");

  // Chosen here: the row is ignored and nothing is written.
  const auto before = bloc->state();
  bloc->add(LayoutLoadedFromTerminal{"category_grid_large", "product_compact"});
  // No change is expected, so there is no state to wait for; pending work is run out before
  // comparing.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(bloc->state(), before);
  EXPECT_EQ(settings.store->entries.value("categoryLayout"), "category_modern");
  EXPECT_EQ(settings.store->entries.value("productLayout"), "product_grid_small");
}

TEST_F(TerminalLayoutTest, ChangesGoToTheHeldTerminalRowAndStayLocalWithoutOne) {
  auto alone = makeBloc(false);
  alone->add(CategoryLayoutChanged{CategoryLayoutType::gridSmall});
  ASSERT_TRUE(waitUntil(
      [&] { return alone->state().currentCategoryLayout == CategoryLayoutType::gridSmall; }));
  EXPECT_EQ(settings.store->entries.value("categoryLayout"), "category_grid_small");
  // Still the text inserted in SetUp: without a held terminal the change reached only the
  // settings.
  EXPECT_EQ(rowColumn("category_layout_type"), "category_modern");

  auto bloc = makeBloc(true);
  bloc->add(ProductLayoutChanged{ProductLayoutType::compact});
  ASSERT_TRUE(
      waitUntil([&] { return bloc->state().currentProductLayout == ProductLayoutType::compact; }));
  EXPECT_EQ(rowColumn("product_layout_type"), "product_compact");
  EXPECT_EQ(bloc->state().currentProductConfig, layoutConfig(ProductLayoutType::compact));

  bloc->add(ResetToDefault{});
  // Only the product text is waited for. The category text is then read at once, so a reset must
  // have written it by the time the product text appears.
  ASSERT_TRUE(waitUntil([&] { return rowColumn("product_layout_type") == "product_grid_small"; }));
  EXPECT_EQ(rowColumn("category_layout_type"), "category_list_horizontal");
}

TEST_F(TerminalLayoutTest, AFailedRowWriteIsReportedAndKeepsTheLocalChoice) {
  auto bloc = makeBloc(true);
  // Switched on only after the watcher has its terminal, so the holder has a row to write and that
  // write fails.
  terminals->failWrites = true;
  bloc->add(ProductLayoutChanged{ProductLayoutType::modern});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().hasError; }));
  EXPECT_FALSE(bloc->state().isLoading);
  EXPECT_EQ(bloc->state().errorMessage, "disk I/O error");
  // The installation's own choice was stored and is the one the sale uses from now on.
  EXPECT_EQ(settings.store->entries.value("productLayout"), "product_modern");
  EXPECT_EQ(bloc->state().currentProductLayout, ProductLayoutType::modern);

  terminals->failWrites = false;
  bloc->add(CategoryLayoutChanged{CategoryLayoutType::compact});
  // hasError alone tells whether the last change failed. The message stays behind after a success,
  // so it must not be taken as a sign of a current failure.
  ASSERT_TRUE(waitUntil([&] { return !bloc->state().hasError; }));
  EXPECT_EQ(bloc->state().errorMessage, "disk I/O error") << "kept until the next failure";
  EXPECT_TRUE(test::waitIdle()) << "the layout row written before the test's database goes";
}

TEST_F(TerminalLayoutTest, PercentagesAreKeptAsSentAndResetWithTheLayouts) {
  auto bloc = makeBloc(false);
  bloc->add(terminal_layout_event::Started{});
  ASSERT_TRUE(settled(*bloc));
  EXPECT_TRUE(bloc->addCustomPricePercentage(5));
  // Zero is refused and must not reach the list: the four defaults and the accepted 5 make the
  // five entries waited for below.
  EXPECT_FALSE(bloc->addCustomPricePercentage(0));
  ASSERT_TRUE(waitUntil([&] { return bloc->state().customPricePercentages.size() == 5; }));
  EXPECT_EQ(bloc->state().customPricePercentages, (QList<double>{5, 15, 20, 30, 50}));

  // Clearing the list is a choice of its own and must survive a restart instead of bringing the
  // defaults back.
  bloc->add(CustomPricePercentagesChanged{{}});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().customPricePercentages.isEmpty(); }));
  auto restarted = makeBloc(false);
  restarted->add(terminal_layout_event::Started{});
  // A new holder begins with the default percentages, so an empty list here can only have come
  // from the store.
  ASSERT_TRUE(waitUntil([&] { return restarted->state().customPricePercentages.isEmpty(); }));

  restarted->add(ResetToDefault{});
  // A reset writes the defaults out as text; it does not remove the entry.
  ASSERT_TRUE(waitUntil([&] {
    return settings.store->entries.value("customPricePercentages") == "15.0|;|20.0|;|30.0|;|50.0";
  }));
  EXPECT_EQ(restarted->state().customPricePercentages, (QList<double>{15, 20, 30, 50}));
}

// A reset is one write of the settings: one that fails resets nothing, and one whose terminal row
// fails after it shows the defaults it stored; either way the chips show what a restart brings
// back, and the failure is told.
TEST_F(TerminalLayoutTest, AResetThatFailsShowsWhatIsStored) {
  // `error` is the message expected from whichever write the case makes fail; exactly one of the
  // two flags is set in each case.
  struct Case {
    const char* name;
    bool failSettings;
    bool failRow;
    QString error;
  };
  for (const auto& c : {Case{"the settings' write fails", true, false, "store refused the change"},
                        Case{"the terminal row's write fails", false, true, "disk I/O error"}}) {
    SCOPED_TRACE(c.name);
    auto bloc = makeBloc(true);
    bloc->add(terminal_layout_event::Started{});
    ASSERT_TRUE(settled(*bloc));
    // Both choices differ from the defaults, so a reset that took effect can be told from one that
    // did not. They are set again in each pass, because the store is shared between the passes.
    bloc->add(CategoryLayoutChanged{CategoryLayoutType::compact});
    bloc->add(CustomPricePercentagesChanged{{5, 10}});
    ASSERT_TRUE(test::waitIdle());
    ASSERT_EQ(bloc->state().customPricePercentages, (QList<double>{5, 10}));

    int failures = 0;
    // Connected after the set-up, so only failures of the reset are counted.
    QObject::connect(bloc.get(), &TerminalLayoutBloc::writeFailed, [&] { ++failures; });
    settings.store->failWrites = c.failSettings;
    terminals->failWrites = c.failRow;
    bloc->add(ResetToDefault{});
    ASSERT_TRUE(test::waitIdle());
    // Both switches go back before the checks, so that the next pass can store its own choices.
    settings.store->failWrites = false;
    terminals->failWrites = false;
    EXPECT_EQ(failures, 1);
    const auto& s = bloc->state();
    EXPECT_TRUE(s.hasError);
    EXPECT_FALSE(s.isLoading);
    EXPECT_EQ(s.errorMessage, c.error);
    // The settings are written first. If that fails, 5 and 10 and the compact layout remain; if
    // only the row fails, the stored defaults stand and are not rolled back.
    const bool reset = !c.failSettings;
    EXPECT_EQ(settings.store->entries.value("customPricePercentages"),
              reset ? "15.0|;|20.0|;|30.0|;|50.0" : "5.0|;|10.0");
    const QList<double> shown = reset ? QList<double>{15, 20, 30, 50} : QList<double>{5, 10};
    EXPECT_EQ(s.customPricePercentages, shown);
    EXPECT_EQ(s.currentCategoryLayout,
              reset ? CategoryLayoutType::listHorizontal : CategoryLayoutType::compact);
  }
}

// What a start after a kill before any write of a reset reads: the choices as they were, or the
// defaults, never some of each.
TEST_F(TerminalLayoutTest, AResetKilledBeforeAnyOfItsWritesIsNoneOrWhole) {
  auto bloc = makeBloc(true);
  bloc->add(ProductLayoutChanged{ProductLayoutType::modern});
  bloc->add(CategoryLayoutChanged{CategoryLayoutType::compact});
  bloc->add(CustomPricePercentagesChanged{{5, 10}});
  ASSERT_TRUE(test::waitIdle());
  // Recording starts once the choices are stored, so the record covers the reset's changes alone.
  settings.store->recordChanges = true;
  bloc->add(ResetToDefault{});
  ASSERT_TRUE(test::waitIdle());
  ASSERT_FALSE(bloc->state().hasError);
  using Choice = std::tuple<CategoryLayoutType, ProductLayoutType, QList<double>>;
  const Choice before{CategoryLayoutType::compact, ProductLayoutType::modern, {5, 10}};
  const Choice defaults{CategoryLayoutType::listHorizontal, ProductLayoutType::gridSmall,
                        {15, 20, 30, 50}};
  bool sawBefore = false, sawDefaults = false;
  // Each entry is the store's content just before one change, which is what would be left if the
  // program died at that point.
  for (const auto& left : settings.store->beforeEachChange) {
    // A new store and service read the content as the next start would, with nothing carried over
    // from the running holder.
    auto next = test::makeTestSettings(left);
    TerminalLayoutService service(next.helper);
    const Choice read{await(service.getCurrentCategoryLayout()),
                      await(service.getCurrentProductLayout()),
                      await(service.getCustomPricePercentages())};
    EXPECT_TRUE(read == before || read == defaults) << "half a reset";
    (read == before ? sawBefore : sawDefaults) = true;
  }
  // An empty record would pass the loop unchecked. Seeing both sides proves that the record
  // reaches from the old choices to the finished reset.
  EXPECT_TRUE(sawBefore && sawDefaults);
}

}  // namespace
