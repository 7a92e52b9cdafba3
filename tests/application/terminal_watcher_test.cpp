// The terminal watcher over the real encrypted database: the rows it reads by the stored ids,
// the theme kept on the terminal row, the organisation's mirrored settings and the layouts it
// hands over.
// ctest-label: integration
#include <gtest/gtest.h>

#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "infrastructure/organizations/organization_local_repository.h"
#include "infrastructure/staff/staff_repository.h"
#include "infrastructure/terminal/terminal_repository_impl.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"
#include "support/qt_gtest_printers.h"
#include "support/sales_data.h"

using namespace kelvu;
using namespace kelvu::terminal_watcher_event;
using test::await;
using test::waitUntil;

namespace {

// Checks the terminal watcher's state against rows seeded in a test database. SetUp stores one
// organisation, terminal and staff member, makeBloc builds a watcher over chosen stored ids, and
// each test sends events and waits until the state shows the outcome. Events are handled
// asynchronously, so no expectation may be read before a wait. The watcher's layouts land in a
// list on the fixture, which all watchers of one test share.
class TerminalWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data.addStaff(7, QStringLiteral("Ann"));
    await(data.db->run([](db::Connection& c) {
      c.execute(
          "INSERT INTO organizations (id, name, status, has_clients, multi_buyer, "
          "customize_cart_price, app_sync_interval) VALUES (1, 'Shop', 1, 0, 0, 0, 3)");
      c.execute(
          "INSERT INTO terminals (id, name, theme_mode, category_layout_type, "
          "product_layout_type) VALUES (5, 'Till', 'light', 'category_modern', "
          "'product_compact')");
    }));
  }
  // Each call replaces the settings member but keeps handedOver, so a test that builds several
  // watchers sees the layouts of all of them in one list.
  std::shared_ptr<TerminalWatcherBloc> makeBloc(QHash<QString, QString> stored) {
    settings = test::makeTestSettings(std::move(stored));
    auto bloc = std::make_shared<TerminalWatcherBloc>(
        std::make_shared<TerminalRepositoryImpl>(data.db),
        std::make_shared<StaffRepository>(data.db), settings.helper, nullptr,
        std::make_shared<OrganizationLocalRepository>(data.db));
    // The callback captures the fixture and is set before the first fetch, because that fetch is
    // what hands the layouts over.
    bloc->handLayoutsTo([this](const QString& category, const QString& product) {
      handedOver << category + QLatin1Char('/') + product;
    });
    return bloc;
  }
  // Waits for loading to end, so it proves a first fetch only: on a watcher that has already
  // loaded, the condition holds before the new event is handled.
  bool fetched(TerminalWatcherBloc& bloc) {
    bloc.add(FetchedTerminalAndStaffData{});
    return waitUntil([&] { return !bloc.state().isLoading; });
  }
  // Reads the row itself rather than the watcher's state, to tell a stored theme from one merely
  // held. The result is dereferenced unchecked, so terminal 5 must exist.
  QString storedTheme() {
    return await(data.db->run([](db::Connection& c) {
      return c.selectOne("SELECT theme_mode FROM terminals WHERE id = 5")->first().toString();
    }));
  }

  test::SalesData data;
  test::TestSettings settings;
  QStringList handedOver;
  const QHash<QString, QString> signedIn{
      {"selectedOrganizationId", "1"}, {"selectedPosTerminalId", "5"}, {"sessionUserId", "7"}};
};

TEST_F(TerminalWatcherTest, ReadsTheRowsOfTheStoredIdsAndHandsTheLayoutsOver) {
  auto bloc = makeBloc(signedIn);
  ASSERT_TRUE(fetched(*bloc));
  const auto& s = bloc->state();
  // Stops the test here if a part is missing, as the lines below dereference all three.
  ASSERT_TRUE(s.terminal && s.staff && s.organization);
  EXPECT_EQ(s.terminal->name, "Till");
  EXPECT_EQ(s.staff->firstName, "Ann");
  EXPECT_EQ(s.organization->name, "Shop");
  EXPECT_EQ(handedOver, QStringList{"category_modern/product_compact"});
}

TEST_F(TerminalWatcherTest, MissingIdsAndRowsReadAsNothing) {
  // Nobody signed in: nothing is read and the holder stays loading.
  auto nobody = makeBloc({{"selectedPosTerminalId", "5"}, {"sessionUserId", "seven"}});
  nobody->add(FetchedTerminalAndStaffData{});
  ASSERT_TRUE(test::waitIdle());
  // Comparing with a default state covers every compared field at once, including the loading
  // flag.
  EXPECT_EQ(nobody->state(), TerminalWatcherState{});

  // A terminal id without its row; then a cashier without any stored terminal or organisation.
  auto noRow = makeBloc(
      {{"selectedOrganizationId", "1"}, {"selectedPosTerminalId", "6"}, {"sessionUserId", "7"}});
  // SetUp stores terminal 5 only, so id 6 finds no row; loading must still end and the other two
  // parts must still arrive.
  ASSERT_TRUE(fetched(*noRow));
  EXPECT_FALSE(noRow->state().terminal);
  EXPECT_TRUE(noRow->state().staff && noRow->state().organization);
  auto cashierOnly = makeBloc({{"sessionUserId", "7"}});
  ASSERT_TRUE(fetched(*cashierOnly));
  EXPECT_TRUE(cashierOnly->state().staff);
  EXPECT_FALSE(cashierOnly->state().terminal || cashierOnly->state().organization);
  // None of the three watchers held a terminal, so none had layouts to hand over.
  EXPECT_TRUE(handedOver.isEmpty());
}

TEST_F(TerminalWatcherTest, TheThemeIsKeptOnTheHeldTerminalRow) {
  auto bloc = makeBloc(signedIn);
  bloc->add(ThemeChanged{true});  // no terminal held yet: nothing happens
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(storedTheme(), "light");

  ASSERT_TRUE(fetched(*bloc));
  bloc->add(ThemeChanged{true});
  // The row is read right after the state turns dark, so the theme has to be stored by the time
  // the state shows it.
  ASSERT_TRUE(waitUntil([&] { return bloc->isDarkTheme(); }));
  EXPECT_EQ(storedTheme(), "dark");
  EXPECT_EQ(bloc->state().terminal->categoryLayoutType, "category_modern");
}

TEST_F(TerminalWatcherTest, TheOrganisationTakesTheSettingsOfTheLastSynchronisation) {
  auto bloc = makeBloc(signedIn);
  bloc->add(OrganizationUpdated{OrgSettings{true, true, true, 10}});  // before the first fetch
  ASSERT_TRUE(test::waitIdle());
  EXPECT_FALSE(bloc->state().organization);

  ASSERT_TRUE(fetched(*bloc));
  // A copy, not a reference, since the later events replace the organisation in the state.
  const auto held = *bloc->state().organization;
  // Sent ahead of the real settings so that a lost or cleared organisation would show in the
  // comparison below.
  bloc->add(OrganizationUpdated{std::nullopt});
  bloc->add(OrganizationUpdated{OrgSettings{true, false, true, 10}});
  // The seeded interval is 3, so reaching 10 shows that the second event has been handled.
  ASSERT_TRUE(waitUntil([&] { return bloc->state().organization->appSyncInterval == 10; }));
  const auto& now = *bloc->state().organization;
  // Building the expectation from the held copy makes a change to any other compared field, such
  // as the name, fail as well.
  EXPECT_EQ(now, held.withHasClients(true).withCustomizeCartPrice(true).withAppSyncInterval(10));
  EXPECT_EQ(await(data.db->run([](db::Connection& c) {
              return c.selectOne("SELECT app_sync_interval FROM organizations")->first().toInt();
            })),
            3)
      << "the synchronisation stores the settings itself";
}

}  // namespace
