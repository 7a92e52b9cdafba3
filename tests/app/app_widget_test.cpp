#include <gtest/gtest.h>

#include "core/l10n/message_lookup.h"
#include "root_view.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/shell_window.h"

using namespace kelvu;
using test::waitUntil;

namespace {

TEST(AppWidget, MakesEachHolderOnFirstLookUpAndSendsItsFirstEvent) {
  test::ShellFakes fakes;
  test::configureShellRegistry(fakes);
  AppWidget app;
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
  ASSERT_TRUE(waitUntil([&] {
    return buyers->selectedBuyerId() > 0 && auth->handledEvents() == 1 &&
           categories->handledEvents() == 1 && layout->handledEvents() == 1 &&
           priceType->handledEvents() == 1 && terminal->state().fetched &&
           lock->state().initialized && connectivity->status() == "online" &&
           settings->state().locale.languageCode == "ru";
  }));
  EXPECT_TRUE(lock->state().locked) << "the terminal starts locked";
  test::pump(std::chrono::milliseconds(20));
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
  fakes.sync = [&](int) -> QCoro::Task<std::optional<SyncFailure>> {
    ++runs;
    co_return std::nullopt;
  };
  test::configureShellRegistry(fakes);
  AppWidget app;
  app.retrySync();
  test::pump(std::chrono::milliseconds(30));
  EXPECT_EQ(runs, 0);

  app.bloc<TerminalWatcherBloc>()->add(
      terminal_watcher_event::TerminalSet{TerminalRef{5}, OrganizationRef{1, "Shop"}});
  ASSERT_TRUE(
      waitUntil([&] { return app.bloc<TerminalWatcherBloc>()->state().terminal.has_value(); }));
  app.retrySync();
  EXPECT_TRUE(waitUntil([&] { return runs == 1; }));
}

TEST(AppWidget, MessagesFollowTheThemesLanguage) {
  test::ShellFakes fakes;
  fakes.secureStore->entries.insert("language", "uz");
  test::configureShellRegistry(fakes);
  AppWidget app;
  EXPECT_EQ(l10n::currentLocaleName(), "uz");
  test::await(app.theme()->changeLang("en"));
  EXPECT_EQ(l10n::currentLocaleName(), "en");
}

}  // namespace
