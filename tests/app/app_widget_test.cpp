/*
 * Tests AppWidget over a registry of fakes: when its holders are made and closed, when a retry
 * starts a synchronisation, and which language the messages use. Each test fills the fakes and
 * configures the registry before it constructs the widget. Events are handled asynchronously, so
 * the tests wait for a state or for idleness before they judge the result.
 */
#include <gtest/gtest.h>

#include "core/l10n/message_lookup.h"
#include "infrastructure/datasources/app_database.h"
#include "root_view.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/shell_window.h"

using namespace kelvu;
using test::waitUntil;

namespace {

TEST(AppWidget, MakesEachHolderOnFirstLookUpAndSendsItsFirstEvent) {
  test::ShellFakes fakes;
  fakes.secureStore->entries = test::signedInTerminalSettings();
  fakes.secureStore->entries.insert("categoryLayout", "category_modern");
  test::configureShellRegistry(fakes);
  test::seedSignedInTerminal();
  // The terminal row's product layout applies, as none is stored here.
  test::await(appInjector().get<AppDatabase>()->run([](db::Connection& c) {
    c.execute("UPDATE terminals SET product_layout_type = 'product_modern'");
    c.execute("INSERT INTO org_price_types (id, name, status) VALUES (1, 'Retail', 1)");
    c.execute("INSERT INTO products (id, name, price, in_stock) VALUES (1, 'Tea', 5, 3)");
  }));
  AppWidget app;
  // Asked before any look-up: constructing the widget alone must make neither holder.
  EXPECT_FALSE(app.isCreated<BuyersWatcherBloc>());
  EXPECT_FALSE(app.isCreated<SyncBloc>());

  auto buyers = app.bloc<BuyersWatcherBloc>();
  auto cart = app.bloc<CartWatcherBloc>();
  auto terminal = app.bloc<TerminalWatcherBloc>();
  auto auth = app.bloc<AuthBloc>();
  auto lock = app.bloc<LocalAuthBloc>();
  auto categories = app.bloc<CategoriesWatcherBloc>();
  auto layout = app.bloc<TerminalLayoutBloc>();
  auto priceType = app.bloc<PriceTypeBloc>();
  auto connectivity = app.bloc<ConnectivityBloc>();
  auto settings = app.bloc<SettingsPageBloc>();
  auto sync = app.bloc<SyncBloc>();
  // The test adds no event itself, so these states come from what the look-ups set off. The
  // category layout is modern through the stored setting, the product layout through the
  // terminal's row.
  ASSERT_TRUE(waitUntil([&] {
    return buyers->selectedBuyerId() > 0 &&
           std::dynamic_pointer_cast<test::UndecidedAuthBloc>(auth)->checks == 1 &&
           !categories->state().isLoading && !categories->state().categories.isEmpty() &&
           layout->state().currentCategoryLayout == CategoryLayoutType::modern &&
           layout->state().currentProductLayout == ProductLayoutType::modern &&
           priceType->state().availablePriceTypes.size() == 1 && terminal->hasTerminal() &&
           lock->state().isKnown && connectivity->status() == "online" &&
           settings->state().locale.languageCode == "ru";
  }));
  EXPECT_TRUE(lock->state().isLocked) << "the stored session cashier's terminal starts locked";
  // The next two checks expect default states, which would also hold before any event had run, so
  // pending work finishes first.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(cart->state(), CartWatcherState{}) << "the buyers bar sends its first watch";
  EXPECT_EQ(sync->state(), SyncState{});

  // The same holder on every look-up; the price type one is the registry's only instance.
  EXPECT_EQ(app.bloc<BuyersWatcherBloc>(), buyers);
  EXPECT_EQ(priceType, appInjector().get<PriceTypeBloc>());
  EXPECT_NE(sync, appInjector().get<SyncBloc>());
}

TEST(AppWidget, ClosesItsHoldersWhenItGoes) {
  test::ShellFakes fakes;
  test::configureShellRegistry(fakes);
  // Declared outside the inner scope to keep the bloc alive after the widget has gone, so that it
  // can still be asked whether it was closed.
  std::shared_ptr<ConnectivityBloc> connectivity;
  {
    AppWidget app;
    connectivity = app.bloc<ConnectivityBloc>();
  }
  EXPECT_TRUE(connectivity->isClosed());
}

TEST(AppWidget, RetryWithoutATerminalDoesNothing) {
  test::ShellFakes fakes;
  int runs = 0;
  // Counts the passes and reports no failure.
  fakes.sync = [&](qint64) -> QCoro::Task<std::optional<NetworkFailure>> {
    ++runs;
    co_return std::nullopt;
  };
  fakes.secureStore->entries = test::signedInTerminalSettings();
  test::configureShellRegistry(fakes);
  AppWidget app;
  auto terminal = app.bloc<TerminalWatcherBloc>();
  ASSERT_TRUE(waitUntil([&] { return !terminal->isLoading(); }));  // the ids have no rows yet
  app.retrySync();
  // Gives a wrongly started pass the time to be counted; checked at once, zero would prove little.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(runs, 0);

  test::seedSignedInTerminal();
  // The rows came after the bloc's first read, so it is told to fetch again. The same retry then
  // takes the count from 0 to 1.
  terminal->add(terminal_watcher_event::FetchedTerminalAndStaffData{});
  ASSERT_TRUE(waitUntil([&] { return terminal->hasTerminal(); }));
  app.retrySync();
  EXPECT_TRUE(waitUntil([&] { return runs == 1; }));
}

TEST(AppWidget, MessagesFollowTheThemesLanguage) {
  test::ShellFakes fakes;
  fakes.secureStore->entries.insert("language", "uz");
  test::configureShellRegistry(fakes);
  AppWidget app;
  EXPECT_EQ(l10n::currentLocaleName(), "uz");
  // Awaited to the end because changed() is emitted only after the write, and locale() prefers the
  // stored code: "en" has to replace "uz" first.
  test::await(app.theme()->changeLang("en"));
  EXPECT_EQ(l10n::currentLocaleName(), "en");
}

}  // namespace
