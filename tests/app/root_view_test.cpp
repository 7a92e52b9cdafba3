// ctest-label: ui
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "core/l10n/message_lookup.h"
#include "infrastructure/datasources/tables/table_writer.h"
#include "infrastructure/datasources/tables/tables.h"
#include "presentation/widgets/notification_queue.h"
#include "support/async.h"
#include "support/out_of_reach.h"
#include "support/paths.h"
#include "support/qt_gtest_printers.h"
#include "support/screenshots.h"
#include "support/shell_window.h"
#include "support/still.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::waitUntil;
using R = ConnectivityResult;

namespace {

bool visibleItem(test::ShellWindow& shell, const QString& name) {
  auto* item = shell.find(name);
  return item && item->isVisible() && item->width() > 0;
}

TEST(RootView, StartsOnTheSplashPageInTheStoredLanguageAndTheme) {
  struct Case {
    const char* name;
    QHash<QString, QString> stored;
    std::optional<QString> terminalTheme;
    QString language;
    bool dark;
  };
  const std::vector<Case> cases{
      {"fresh installation", {}, std::nullopt, "ru", false},
      {"stored language and dark terminal", {{"language", "uz"}}, "dark", "uz", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ShellFakes fakes;
    fakes.secureStore->entries = c.stored;
    fakes.terminals->mode = c.terminalTheme;
    test::ShellWindow shell(fakes);
    ASSERT_TRUE(shell.load());
    EXPECT_EQ(shell.window()->title(), "Kelvu");
    ASSERT_TRUE(waitUntil([&] { return visibleItem(shell, "page_SplashRoute"); }));
    ASSERT_TRUE(waitUntil([&] { return shell.app().theme()->isDarkTheme() == c.dark; }));
    EXPECT_EQ(shell.app().theme()->locale(), c.language);
    EXPECT_EQ(l10n::currentLocaleName(), c.language);
    const QColor background = c.dark ? QColor(0x2D2D2D) : QColor(0xDDE2E5);
    EXPECT_TRUE(waitUntil([&] { return shell.window()->color() == background; }));
    // Nothing on the splash page asks for the synchronisation.
    EXPECT_FALSE(shell.app().isCreated<SyncBloc>());
  }
}

// The signed-in area with a page that counts the clicks reaching it.
struct WorkingArea {
  explicit WorkingArea(QHash<QString, QString> stored = {})
      : fakes(withStored(std::move(stored))), shell(fakes) {
    fakes.sync = [this](qint64) -> QCoro::Task<std::optional<NetworkFailure>> {
      ++syncs;
      co_await gate->wait();
      // A copy: the member is not given away, later passes fail the same way.
      auto failure = nextFailure;
      co_return failure;
    };
    gate->open();
  }
  bool open() {
    test::seedSignedInTerminal();
    if (!shell.load()) return false;
    shell.app().router()->setPage("CategoriesRoute",
                                  QUrl("qrc:/tests/support/ClickCounterPage.qml"));
    shell.app().router()->navigateNamed("/local-auth");
    // The stored cashier's terminal starts locked; the cashier has typed the PIN.
    shell.app().bloc<LocalAuthBloc>()->appUnlocked();
    shell.app().bloc<TerminalWatcherBloc>()->add(
        terminal_watcher_event::FetchedTerminalAndStaffData{});
    // Wait for the page to finish sliding in: clicks go to where it ends up.
    const bool shown = waitUntil([&] {
      auto* page = shell.find("clickCounterPage");
      return page && page->isVisible() && page->mapToScene(QPointF(0, 0)).x() == 0 &&
             shell.app().bloc<TerminalWatcherBloc>()->state().terminal &&
             !shell.app().bloc<LocalAuthBloc>()->isLocked() &&
             shell.app().bloc<LocalAuthBloc>()->isKnown();
    });
    // The sales screen synchronises once the terminal is known; the tests count their own.
    const bool firstSyncDone =
        waitUntil([&] { return syncs > 0 && !shell.app().bloc<SyncBloc>()->isSyncing(); });
    syncs = 0;
    return shown && firstSyncDone;
  }
  static test::ShellFakes withStored(QHash<QString, QString> stored) {
    test::ShellFakes f;
    f.secureStore->entries = test::signedInTerminalSettings();
    f.secureStore->entries.insert(stored);
    return f;
  }
  // A synchronisation through the cover's Retry action, ending with `failure`.
  void synchronise(std::optional<NetworkFailure> failure) {
    nextFailure = std::move(failure);
    const int before = syncs;
    shell.app().retrySync();
    waitUntil([&] { return syncs > before && !shell.app().bloc<SyncBloc>()->isSyncing(); });
  }
  int clicks() { return shell.find("clickCounterPage")->property("clicks").toInt(); }
  void clickPage() {
    shell.click(shell.find("clickCounterPage"));
    ASSERT_TRUE(test::waitIdle());
  }

  test::ShellFakes fakes;
  test::ShellWindow shell;
  std::unique_ptr<test::Gate> gate = std::make_unique<test::Gate>();
  std::optional<NetworkFailure> nextFailure;
  int syncs = 0;
};

// A failed synchronisation (a server error, no network, or a server out of reach while the
// network is up) is a notice on the screen, in the interface's language with the failure only as
// a detail; nothing covers the screen, which goes on taking clicks. A run of the same failure is told once, unless the cashier asked for the
// pass; the first failure after a good pass is told again.
TEST(RootView, AFailedSynchronisationIsANoticeAndThePageKeepsWorking) {
  struct Case {
    const char* name;
    QString language;
    NetworkFailure failure;
    QString notice;
    bool networkUp = true;
  };
  const std::vector<Case> cases{
      {"a server error, in Russian", "ru",
       NetworkFailure(CustomMessageException("Server error 500")),
       "Синхронизация не удалась. Продажи продолжаются и будут отправлены позже. "
       "(Server error 500)"},
      {"no network, in English", "en", NetworkFailure(NoInternetException()),
       "Synchronization failed. Sales go on and will be sent later. (Please check your "
       "connection and then try again.)",
       false},
      {"the server out of reach with the network up, in Uzbek", "uz",
       NetworkFailure(ServerOutOfReachException()),
       "Sinxronlash amalga oshmadi. Savdo davom etadi va keyinroq yuboriladi. (Serverga uning "
       "manzili bo'yicha ulanib bo'lmadi. Keyinroq qayta urinib ko'ring; bu takrorlansa, "
       "serverga xizmat ko'rsatuvchiga xabar bering.)"},
      {"a silent server, in Russian", "ru", NetworkFailure(ReceiveTimedOutException()),
       "Синхронизация не удалась. Продажи продолжаются и будут отправлены позже. (Сервер "
       "слишком долго не отвечает. Пожалуйста, повторите попытку позже.)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorkingArea area({{"language", c.language}});
    ASSERT_TRUE(area.open());
    if (!c.networkUp) {
      area.fakes.reachability->set({ConnectivityResult::none});
      ASSERT_TRUE(waitUntil([&] {
        return area.shell.app().bloc<ConnectivityBloc>()->status() == QStringLiteral("offline");
      }));
    }
    int told = 0;
    QStringList errors;
    auto& queue = NotificationQueue::instance();
    QObject receiver;
    QObject::connect(&queue, &QAbstractItemModel::rowsInserted, &receiver,
                     [&](const QModelIndex&, int first, int last) {
                       for (int row = first; row <= last; ++row) {
                         const auto& n = queue.notices().at(row);
                         if (n.kind != NotificationKind::Error) continue;
                         errors << n.message;
                         if (n.message == c.notice) ++told;
                       }
                     });
    // Told, and on the screen: a notice in the queue alone is seen by nobody.
    const auto toldOnScreen = [&](int times) {
      const bool shown = waitUntil([&] { return told == times && area.shell.showsText(c.notice); });
      NotificationQueue::instance().clear();
      return shown;
    };
    area.clickPage();
    EXPECT_EQ(area.clicks(), 1);

    area.synchronise(c.failure);
    ASSERT_TRUE(toldOnScreen(1)) << errors.join('\n').toStdString();
    EXPECT_FALSE(visibleItem(area.shell, "noConnectionCover"));
    area.clickPage();
    EXPECT_EQ(area.clicks(), 2) << "the sales screen takes the click";

    // A pass of the timer, not asked for by anyone.
    auto& sync = *area.shell.app().bloc<SyncBloc>();
    const auto periodicPass = [&] {
      const int before = area.syncs;
      sync.add(sync_event::Synced{5, std::nullopt});
      return waitUntil([&] { return area.syncs > before && !sync.isSyncing(); });
    };
    // The next periodic pass fails the same way: told already.
    ASSERT_TRUE(periodicPass());
    // A pass the cashier asked for is told again.
    area.synchronise(c.failure);
    EXPECT_TRUE(toldOnScreen(2));
    // After a good pass the next failure is news.
    area.synchronise(std::nullopt);
    area.nextFailure = c.failure;
    ASSERT_TRUE(periodicPass());
    EXPECT_TRUE(toldOnScreen(3));
    ASSERT_TRUE(test::waitIdle());
    EXPECT_EQ(errors.size(), 3) << errors.join('\n').toStdString();
    NotificationQueue::instance().clear();
  }
}

// A session that cannot be renewed sends the user to the sign-in page; the periodic passes on
// it stop there, so that none meets 401 and sends the user back while signing in again or
// during the new account's first download.
TEST(RootView, ThePeriodicSynchronisationStopsAtTheSignInPage) {
  WorkingArea area;
  ASSERT_TRUE(area.open());
  auto& sync = *area.shell.app().bloc<SyncBloc>();
  ASSERT_TRUE(sync.timerMinutes().has_value());
  area.shell.app().router()->replaceWithSignIn();
  ASSERT_TRUE(waitUntil([&] { return visibleItem(area.shell, "page_LoginFormRoute"); }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_FALSE(sync.timerMinutes().has_value());
}

TEST(RootView, TheWindowFollowsTheRouter) {
  test::ShellFakes fakes;
  test::ShellWindow shell(fakes);
  ASSERT_TRUE(shell.load());
  auto* router = shell.app().router();
  router->navigateNamed("/local-auth");
  ASSERT_TRUE(waitUntil([&] { return visibleItem(shell, "page_CategoriesRoute"); }));
  EXPECT_TRUE(visibleItem(shell, "page_NoConnectionRoute"));
  Category drinks;
  drinks.id = 7;
  drinks.name = QStringLiteral("Drinks");
  router->push(ProductsRoute(CategoryWithProductCount{drinks, 12}));
  ASSERT_TRUE(waitUntil([&] { return visibleItem(shell, "page_ProductsRoute"); }));
  router->pop();
  EXPECT_TRUE(waitUntil([&] { return !shell.find("page_ProductsRoute"); }));
  router->replaceWithSignIn();
  ASSERT_TRUE(waitUntil([&] { return visibleItem(shell, "page_LoginFormRoute"); }));
  EXPECT_TRUE(waitUntil(
      [&] { return !shell.find("page_SplashRoute") && !shell.find("page_NoConnectionRoute"); }));
}

TEST(RootView, TheThemeTogglesAtRunTime) {
  test::ShellFakes fakes;
  test::ShellWindow shell(fakes);
  ASSERT_TRUE(shell.load());
  auto* theme = shell.app().theme();
  theme->toggleTheme();
  EXPECT_TRUE(waitUntil([&] { return shell.window()->color() == QColor(0x2D2D2D); }));
  theme->toggleTheme();
  EXPECT_TRUE(waitUntil([&] { return shell.window()->color() == QColor(0xDDE2E5); }));
}

// A failed synchronisation's notice keeps clear of what the cashier presses on the sales screen
// (the header's buttons, the first row of tiles) on the phone and the tablet as on the desktop.
TEST(RootView, ASyncNoticeKeepsClearOfTheFirstTiles) {
  WorkingArea area({{"language", "ru"}});
  ASSERT_TRUE(area.shell.load());
  auto& app = area.shell.app();
  test::seedSignedInTerminal();
  // More categories than a row holds, each with a product.
  test::await(appInjector().get<AppDatabase>()->run([](db::Connection& c) {
    for (int i = 1; i <= 12; ++i) {
      CategoriesCompanion category;
      category.id = i;
      category.name = QStringLiteral("Category %1").arg(i);
      category.status = true;
      db::insert(c, category);
      c.execute(QStringLiteral("INSERT INTO products (id, name, category_id, price, in_stock, "
                               "measurement) VALUES (?, ?, ?, 1000, 5, 0)"),
                {i, QStringLiteral("Product %1").arg(i), i});
    }
  }));
  app.router()->navigateNamed("/local-auth");
  app.bloc<LocalAuthBloc>()->appUnlocked();
  app.bloc<TerminalWatcherBloc>()->add(terminal_watcher_event::FetchedTerminalAndStaffData{});
  ASSERT_TRUE(waitUntil([&] {
    return visibleItem(area.shell, "page_CategoriesRoute") &&
           !app.bloc<LocalAuthBloc>()->isLocked() && !app.bloc<SyncBloc>()->isSyncing() &&
           area.shell.find("categoryPressArea");
  }));
  auto& notices = NotificationQueue::instance();
  for (const bool dark : test::shotThemes()) {
    dark ? app.theme()->setDarkTheme() : app.theme()->setLightTheme();
    for (const QSize size : {QSize(400, 800), QSize(800, 1280), QSize(1280, 800)}) {
      SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
      test::resizeForShot(*area.shell.window(), size);
      notices.clear();
      area.synchronise(NetworkFailure(NoInternetException()));
      ASSERT_TRUE(waitUntil([&] { return notices.notices().size() == 1; }));
      ASSERT_TRUE(test::waitStill(area.shell.window()));
      EXPECT_EQ(test::pressedUnderNotices(*area.shell.window()), QStringList{});
      const QString path =
          test::screenshotDir() + QStringLiteral("/ru_sync_notice_on_the_sale_%1x%2_%3.png")
                                      .arg(size.width())
                                      .arg(size.height())
                                      .arg(dark ? "dark" : "light");
      test::savePicture(test::grabReadable(*area.shell.window(), path), path);
    }
  }
}

TEST(RootView, Screenshots) {
  WorkingArea area({{"language", "en"}});
  ASSERT_TRUE(area.shell.load());
  auto& app = area.shell.app();
  QList<const char*> languages{"en"};
  if (test::shotsPerScreen() > 1) languages << "ru" << "uz";
  const auto shoot = [&](const QString& name) {
    for (const char* language : languages) {
      app.theme()->changeLanguage(language);
      const QString named = language == languages.first() ? name : name + "_" + language;
      EXPECT_EQ(
          test::saveScreenshotsAtDeviceSizes(
              *area.shell.window(), named,
              [&](bool dark) { dark ? app.theme()->setDarkTheme() : app.theme()->setLightTheme(); })
              .size(),
          test::shotsPerScreen());
    }
    app.theme()->changeLanguage("en");
  };
  shoot("shell_splash");

  test::seedSignedInTerminal();
  app.router()->navigateNamed("/local-auth");
  // The stored cashier's terminal starts locked; the cashier has typed the PIN.
  app.bloc<LocalAuthBloc>()->appUnlocked();
  app.bloc<TerminalWatcherBloc>()->add(terminal_watcher_event::FetchedTerminalAndStaffData{});
  ASSERT_TRUE(waitUntil([&] {
    return visibleItem(area.shell, "page_CategoriesRoute") &&
           !app.bloc<LocalAuthBloc>()->isLocked() && !app.bloc<SyncBloc>()->isSyncing();
  }));
  shoot("shell_categories");

  // A notice stays a few seconds, less than a round of pictures takes: each picture has its
  // own, from passes the cashier asked for. The second failure takes the first one's place, and
  // neither hides the header's buttons (the reload, the theme, the lock, the cashier).
  auto& notices = NotificationQueue::instance();
  for (const char* language : languages) {
    app.theme()->changeLanguage(language);
    for (bool dark : test::shotThemes()) {
      dark ? app.theme()->setDarkTheme() : app.theme()->setLightTheme();
      for (const QSize size : test::shotSizesWithAPhone()) {
        test::resizeForShot(*area.shell.window(), size);
        notices.clear();
        area.synchronise(NetworkFailure(CustomMessageException("Server error 500")));
        ASSERT_TRUE(waitUntil([&] { return notices.notices().size() == 1; }));
        const QString first = notices.notices().front().message;
        area.synchronise(NetworkFailure(NoInternetException()));
        ASSERT_TRUE(test::waitIdle());
        ASSERT_EQ(notices.notices().size(), 1);
        ASSERT_NE(notices.notices().front().message, first);
        ASSERT_TRUE(test::waitStill(area.shell.window()));
        test::expectInReach(*area.shell.window(), QStringLiteral("shell_sync_failed"));
        const QString path = test::screenshotDir() +
                             QStringLiteral("/shell_sync_failed%1_%2x%3_%4.png")
                                 .arg(language == languages.first() ? QString()
                                                                    : QStringLiteral("_") + language)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(dark ? "dark" : "light");
        EXPECT_TRUE(test::grabReadable(*area.shell.window(), path).save(path)) << path.toStdString();
      }
    }
  }
}

// The picture smoke test draws each screen: a screen with a QML error fails it. The broken
// screen is drawn, not kept: it is no screen of the application.
TEST(RootView, ScreenshotsFailOnAQmlError) {
  WorkingArea area({{"language", "en"}});
  ASSERT_TRUE(area.shell.load());
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
    area.shell.create("import QtQuick\nRectangle { color: app.noSuchPart.colour }");
    test::resizeForShot(*area.shell.window(), QSize(1280, 800));
    EXPECT_FALSE(area.shell.window()->grabWindow().isNull());
  }
  ASSERT_GE(failures.size(), 1);
  EXPECT_THAT(failures.GetTestPartResult(0).message(), ::testing::HasSubstr("QML warning"));
  EXPECT_THAT(failures.GetTestPartResult(0).message(), ::testing::HasSubstr("colour"));
}

}  // namespace
