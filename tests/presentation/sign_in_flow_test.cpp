// From the splash page to work and back, in the real root view over a test database, the real
// settings store and the fake back office: the start-up decision, the cashier login with its
// PIN pad, the passcode lock with auto-lock, and what the lock keeps from the pages beneath.
// ctest-label: ui
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include "application/sync_organization/sync_organization_bloc.h"
#include "core/error_text.h"
#include "core/storage/secure_store_backend.h"
#include "core/storage/storage_helper.h"
#include "generated/messages.h"
#include "infrastructure/core/http/api_config.h"
#include "presentation/hotkeys/hot_keys_service.h"
#include "presentation/settings/settings_section_index.h"
#include "presentation/widgets/custom_notification.h"
#include "presentation/widgets/notification_queue.h"
#include "support/accessibility_audit.h"
#include "support/async.h"
#include "support/cut_texts.h"
#include "support/fake_server/fake_back_office.h"
#include "support/first_download_rig.h"
#include "support/qt_gtest_printers.h"
#include "support/screenshots.h"
#include "support/shell_window.h"
#include "support/temp_app_database.h"
#include "support/window_keys.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

class SignInFlow : public ::testing::Test {
 public:
  SignInFlow() { http::ApiConfig::current().apiEndpoint = server.baseUrl(); }
  ~SignInFlow() override {
    window.reset();
    NotificationQueue::instance().clear();
    http::ApiConfig::current() = savedConfig;
  }

  // The registry as production has it, over the test database and a clock that needs no
  // network; nothing is shown yet.
  void prepare(bool decide = true) {
    fakes.decideStartUp = decide;
    window = std::make_unique<ShellWindow>(fakes);
    appInjector().registerSingleton<AppDatabase>(tdb.db);
    appInjector().registerSingleton<NetworkClock>(
        std::static_pointer_cast<NetworkClock>(std::make_shared<LocalNetworkClock>()));
  }
  // A terminal set up by a first download of the fake organisation; its cashier list saved.
  void setUpTerminal() {
    server.addAccount("admin", "secret");
    const auto pair = server.issueTokens(1h, server.accountClaims("admin"));
    auto download = appInjector().get<SyncOrganizationBloc>();
    ASSERT_TRUE(FirstDownloadRig::runToTheEnd(
        *download, FirstDownloadRig::choose(Tokens{pair.refresh, pair.access}, 1)));
    ASSERT_TRUE(download->isAllDataSaved()) << download->state().toString().toStdString();
    ASSERT_TRUE(await(settings()->setBool("passcodeSaved")));
  }
  bool open() {
    if (!window->load()) return false;
    window->app().router()->setPage("CategoriesRoute",
                                    QUrl("qrc:/tests/support/KeyRecorderPage.qml"));
    return true;
  }
  std::shared_ptr<StorageHelper> settings() { return appInjector().get<StorageHelper>(); }
  QString pinOf(const QString& username) {
    return tdb
        .scalar(
            "SELECT s.password FROM staff_members s JOIN users u ON u.id = s.user_id "
            "WHERE u.username = ?",
            {username})
        .toString();
  }
  QQuickItem* item(const QString& name) const { return window->find(name); }
  bool shown(const QString& name) const {
    auto* found = item(name);
    if (!found || found->width() <= 0) return false;
    for (auto* i = found; i; i = i->parentItem())
      if (!i->isVisible() || i->opacity() == 0) return false;
    return true;
  }
  QStringList names() const { return window->app().router()->currentNames(); }
  QObject* loginBloc() const {
    auto* page = item("page_CashierLoginRoute");
    return page ? page->property("bloc").value<QObject*>() : nullptr;
  }
  LocalAuthBloc& lock() { return *window->app().bloc<LocalAuthBloc>(); }
  // Taps the pad's keys, waiting for each to take effect on the field.
  void tapPin(const QString& digits) {
    for (const QChar d : digits) {
      auto* key = item("pinKey_" + QString(d));
      ASSERT_NE(key, nullptr);
      window->click(key);
    }
  }
  // Taps the PIN on the lock's own pad: the cashier login page may not be gone yet, with keys of
  // the same names.
  void tapLockPin(const QString& digits) {
    QQuickItem* pad = item("lockPad");
    ASSERT_NE(pad, nullptr);
    const std::function<QQuickItem*(QQuickItem*, const QString&)> within =
        [&](QQuickItem* at, const QString& name) -> QQuickItem* {
      for (QQuickItem* child : at->childItems()) {
        if (child->objectName() == name) return child;
        if (QQuickItem* found = within(child, name)) return found;
      }
      return nullptr;
    };
    for (const QChar d : digits) {
      QQuickItem* key = within(pad, "pinKey_" + QString(d));
      ASSERT_NE(key, nullptr);
      window->click(key);
    }
  }
  // Clicks the control once it is shown where it stays (a dialog just opened is laid out on the
  // next frame: a click before that lands beside it).
  void press(const QString& name) {
    ASSERT_TRUE(waitUntil([&] { return shown(name) && test::inPlace(item(name)); }))
        << name.toStdString();
    window->click(item(name));
  }
  void typeKeys(const QString& text) {
    test::typeAsAPerson(window->window(), text);
  }
  // Opens the cashier login from a set-up terminal and picks `username`.
  void toCashierLogin(const QString& username) {
    ASSERT_TRUE(waitUntil([&] { return shown("cashierTile_" + username); }, 30s));
    window->click(item("cashierTile_" + username));
    ASSERT_TRUE(waitUntil([&] {
      return item("cashierTile_" + username)->property("selected").toBool() &&
             shown("cashierPinPad");
    }));
  }
  void setDark(bool dark) {
    dark ? window->app().theme()->setDarkTheme() : window->app().theme()->setLightTheme();
  }
  void shoot(const QString& name) {
    for (const char* language : {"en", "ru", "uz"}) {
      window->app().theme()->changeLanguage(language);
      EXPECT_EQ(saveScreenshotsAtDeviceSizes(*window->window(), name + "_" + language,
                                             [&](bool dark) { setDark(dark); })
                    .size(),
                test::shotsPerScreen());
    }
    window->window()->resize(1280, 800);
    // Laid out again before anything is clicked. A nested route (the sales screen's categories)
    // has no page of its own: its nearest enclosing route's page is the one that is laid out.
    ASSERT_TRUE(waitUntil([&] {
      QQuickItem* page = nullptr;
      const QStringList routes = names();
      for (auto it = routes.crbegin(); !page && it != routes.crend(); ++it) page = item("page_" + *it);
      return page && page->width() == 1280 && test::inPlace(page);
    })) << names().join(" / ").toStdString();
  }

  FakeBackOffice server;
  http::ApiConfig savedConfig = http::ApiConfig::current();
  ShellFakes fakes;
  TempAppDatabase tdb;
  std::unique_ptr<ShellWindow> window;
};

// A terminal without tokens (a fresh one, or one whose first download was killed part way, its
// choice of organisation stored) goes from the splash page to the sign-in, emptied of all but
// the language the person chose there: the sign-in speaks it again.
TEST_F(SignInFlow, AFreshTerminalGoesFromTheSplashPageToTheSignIn) {
  const std::pair<const char*, const char*> chosen[] = {{"en", "Sign In"}, {"uz", "Kirish"}};
  for (const auto& [language, signIn] : chosen) {
    SCOPED_TRACE(language);
    fakes.secureStore->entries = {
        {"language", language}, {"selectedOrganizationId", "1"}, {"selectedPosTerminalId", "5"}};
    prepare();
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitUntil([&] { return shown("page_LoginFormRoute"); }, 20s));
    EXPECT_EQ(names(), QStringList{"LoginFormRoute"});
    EXPECT_EQ(fakes.secureStore->entries,
              (QHash<QString, QString>{{"language", QString::fromLatin1(language)}}));
    EXPECT_EQ(window->app().theme()->locale(), QString::fromLatin1(language));
    EXPECT_EQ(item("signInButton")->property("text").toString(), QString::fromUtf8(signIn));
    saveScreenshotsAtDeviceSizes(*window->window(),
                                 QStringLiteral("sign_in_after_a_killed_download_") + language,
                                 [&](bool dark) { setDark(dark); });
    window.reset();
  }
}

TEST_F(SignInFlow, ASetUpTerminalAsksForACashierAndOnlyTheRightPinOpensIt) {
  prepare();
  ASSERT_NO_FATAL_FAILURE(setUpTerminal());
  ASSERT_TRUE(open());
  ASSERT_TRUE(waitUntil([&] { return names() == QStringList{"CashierLoginRoute"}; }, 20s));
  // A screen reader or a desktop test tool finds a cashier's card by a plain name and opens it
  // by its press action.
  QAccessible::setActive(true);
  ASSERT_TRUE(waitUntil([&] { return shown("cashierTile_cashier1"); }, 30s));
  const auto audit = [&] { return badlyNamedControlsInEveryLanguage(*window); };
  EXPECT_EQ(audit(), "") << "the cashier list";
  const QString fullName = tdb.scalar(
                                  "SELECT u.first_name || ' ' || u.last_name FROM users u "
                                  "WHERE u.username = 'cashier1'")
                               .toString();
  EXPECT_EQ(
      QAccessible::queryAccessibleInterface(item("cashierTile_cashier1"))->text(QAccessible::Name),
      fullName + " (cashier1)");
  ASSERT_TRUE(pressAccessibly(item("cashierTile_cashier1")));
  ASSERT_TRUE(waitUntil([&] {
    return item("cashierTile_cashier1")->property("selected").toBool() && shown("cashierPinPad");
  }));
  EXPECT_EQ(audit(), "") << "the PIN pad";
  const QString pin = pinOf("cashier1");
  ASSERT_EQ(pin.size(), 4);
  QString wrong = pin;
  wrong[3] = QChar('0' + (pin[3].digitValue() + 1) % 10);

  // A refused PIN says so in words under the pad, and the pad does not move for it.
  QQuickItem* pad = item("numberPad");
  const QPointF padAt = pad->mapToScene({0, 0});
  EXPECT_EQ(item("pinError")->property("text").toString().trimmed(), "");
  tapPin(wrong);
  ASSERT_TRUE(waitUntil([&] { return loginBloc()->property("passwordError").toBool(); }));
  EXPECT_TRUE(waitUntil([&] {
    return item("pinError")->property("text").toString() == S::current().incorrectPincode();
  }));
  EXPECT_EQ(pad->mapToScene({0, 0}), padAt);
  // Every cell takes the refused look, its border red too; the page stays.
  for (const char* cell : {"pinCell0", "pinCell3"}) {
    EXPECT_TRUE(waitUntil([&] {
      const QColor shownColor = item(cell)->property("color").value<QColor>();
      return shownColor.red() > 200 && shownColor.alphaF() < 0.6;
    })) << cell;
    const auto* border = item(cell)->property("border").value<QObject*>();
    EXPECT_EQ(border->property("color").value<QColor>(), QColor(0xF44336)) << cell;
  }
  EXPECT_EQ(names(), QStringList{"CashierLoginRoute"});

  // A fifth digit starts the entry over with that digit.
  tapPin(QString(pin[0]));
  ASSERT_TRUE(waitUntil([&] { return !loginBloc()->property("passwordError").toBool(); }));
  window->click(item("pinKey_clear"));
  // The rest from the keyboard.
  item("pinInput")->forceActiveFocus();
  typeKeys(pin);
  ASSERT_TRUE(waitUntil([&] { return names().contains("TerminalRoute"); }, 20s));
  EXPECT_EQ(names(), (QStringList{"LocalAuthRoute", "NoConnectionRoute", "TerminalRoute",
                                  "CategoriesRoute"}));
  EXPECT_FALSE(lock().isLocked());
  EXPECT_EQ(await(settings()->getSecureString("sessionUserId")), "2");
  EXPECT_EQ(settings()->getInt("secondsForLock"), 60);
}

// The keys of the cashier login's pad and of the passcode lock's that show an icon (backspace,
// clear) are heard in the language shown.
TEST_F(SignInFlow, ThePadsIconKeysAreNamedInTheLanguageShown) {
  prepare();
  ASSERT_NO_FATAL_FAILURE(setUpTerminal());
  ASSERT_TRUE(open());
  QAccessible::setActive(true);
  ASSERT_NO_FATAL_FAILURE(toCashierLogin("cashier1"));
  const auto inEveryLanguage = [&](const QString& pad) {
    for (const char* language : {"en", "ru", "uz"}) {
      window->app().theme()->changeLanguage(QString::fromLatin1(language));
      ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == language; }));
      const S& s = S::current();
      EXPECT_EQ(test::iconButtons(item(pad)),
                (QStringList{"pinKey_backspace: " + s.deleteLastDigit(), "pinKey_clear: " + s.clear()}))
          << language << " on " << pad.toStdString();
    }
    window->app().theme()->changeLanguage(QStringLiteral("en"));
    ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == "en"; }));
  };
  ASSERT_NO_FATAL_FAILURE(inEveryLanguage("cashierPinPad"));
  tapPin(pinOf("cashier1"));
  ASSERT_TRUE(waitUntil([&] { return shown("keyRecorderPage"); }, 20s));
  lock().appLocked();
  ASSERT_TRUE(waitUntil([&] { return shown("lockPad"); }));
  ASSERT_NO_FATAL_FAILURE(inEveryLanguage("lockPad"));
}

// The cashier login's pad takes the keyboard's digits as soon as it shows, after a tap on one of
// its keys too, and again once the password list page has gone back to it.
TEST_F(SignInFlow, TheCashierPadTakesTheKeyboardAlsoBackFromThePasswordList) {
  prepare();
  ASSERT_NO_FATAL_FAILURE(setUpTerminal());
  ASSERT_TRUE(open());
  ASSERT_TRUE(waitUntil([&] { return names() == QStringList{"CashierLoginRoute"}; }, 20s));
  ASSERT_NO_FATAL_FAILURE(toCashierLogin("admin"));
  const QString pin = pinOf("admin");
  ASSERT_EQ(pin.size(), 4);
  const auto typed = [&] { return item("pinInput")->property("text").toString(); };
  ASSERT_TRUE(waitUntil([&] { return item("pinInput")->hasActiveFocus(); }));
  typeKeys(pin.left(2));
  EXPECT_EQ(typed(), pin.left(2));
  window->click(item("pinKey_clear"));
  typeKeys(pin.left(1));
  EXPECT_EQ(typed(), pin.left(1)) << "a tap on the pad left the keyboard with the entry";

  // The list saved through the password list page, which then goes back.
  server.addAccount("admin", "secret");
  press("cashiersPasswordListButton");
  ASSERT_TRUE(waitUntil([&] {
    auto* password = item("passwordField");
    auto* input = password ? password->property("field").value<QQuickItem*>() : nullptr;
    return input && input->hasActiveFocus();
  }));
  typeKeys("secret");
  QTest::keyClick(window->window(), Qt::Key_Return);
  press("folderPickerChoose");
  ASSERT_TRUE(waitUntil([&] {
    return names() == QStringList{"CashierLoginRoute"} && !item("page_CashierForgotPasswordRoute");
  }, 20s));
  QTest::keyClick(window->window(), Qt::Key_Backspace);
  typeKeys(pin);
  ASSERT_TRUE(waitUntil([&] { return names().contains("TerminalRoute"); }, 20s));
}

// On a tablet or a phone the PIN comes up in a sheet: it names whose PIN it asks for, and leaves
// the header and the search field in sight above it, with the whole pad on the screen.
TEST_F(SignInFlow, OnANarrowScreenThePinSheetNamesTheCashierAndLeavesTheSearchInSight) {
  prepare();
  ASSERT_NO_FATAL_FAILURE(setUpTerminal());
  ASSERT_TRUE(open());
  ASSERT_TRUE(waitUntil([&] { return names() == QStringList{"CashierLoginRoute"}; }, 20s));
  const QString fullName = tdb.scalar(
                                  "SELECT u.first_name || ' ' || u.last_name FROM users u "
                                  "WHERE u.username = 'cashier1'")
                               .toString();
  const auto sceneRect = [&](const QString& name) {
    QQuickItem* found = item(name);
    return found ? QRectF(found->mapToScene({0, 0}), found->size()) : QRectF();
  };
  for (const QSize size : {QSize(800, 1280), QSize(400, 800)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    window->window()->resize(size);
    ASSERT_TRUE(waitUntil([&] {
      auto* page = item("page_CashierLoginRoute");
      return page && page->width() == size.width() && page->height() == size.height() &&
             test::inPlace(page);
    }));
    // A name too long for one line beside its badges takes a second one rather than an ellipsis,
    // the badges follow its longest line ("Dilnoza / Karimova", then "АДМИНИСТРАТОР") and the
    // username follows the name's last line.
    for (const char* language : {"ru", "uz", "en"}) {
      window->app().theme()->changeLanguage(language);
      ASSERT_TRUE(waitUntil([&] { return test::inPlace(item("cashierList")); }));
      EXPECT_EQ(test::cutTexts(item("cashierList")), QStringList{}) << language;
      QList<QQuickItem*> tiles{item("cashierList")};
      for (int i = 0; i < tiles.size(); ++i) {
        tiles << tiles[i]->childItems();
        if (tiles[i]->objectName() != QStringLiteral("cashierNameRow") || !tiles[i]->isVisible())
          continue;
        QQuickItem* name = nullptr;
        QQuickItem* badge = nullptr;
        for (QQuickItem* child : tiles[i]->childItems()) {
          if (child->objectName() == QStringLiteral("cashierName")) name = child;
          if (child->objectName() == QStringLiteral("adminBadge") && child->isVisible())
            badge = child;
        }
        ASSERT_TRUE(name);
        // No room kept under a name for a second line it does not take.
        EXPECT_EQ(tiles[i]->height(), tiles[i]->implicitHeight())
            << language << " " << name->property("text").toString().toStdString();
        if (!badge) continue;
        const QString text = name->property("text").toString();
        EXPECT_LE(badge->x() - name->property("contentWidth").toDouble(), 7)
            << language << " " << text.toStdString();
        EXPECT_LE(badge->x() + badge->width(), tiles[i]->width()) << text.toStdString();
      }
    }
    ASSERT_NO_FATAL_FAILURE(toCashierLogin("cashier1"));
    ASSERT_TRUE(waitUntil([&] { return shown("pinSheet") && test::inPlace(item("pinSheet")); }));
    EXPECT_EQ(item("pinSheetCashierName")->property("text").toString(), fullName);
    EXPECT_TRUE(shown("pinSheetCashier"));
    const QRectF sheet = sceneRect("pinSheet");
    EXPECT_GE(sheet.top(), sceneRect("staffSearchField").bottom());
    EXPECT_LE(sceneRect("numberPad").bottom(), size.height());
    EXPECT_LE(sceneRect("changeAccountButton").bottom(), size.height());
    window->click(item("changeAccountButton"));
    ASSERT_TRUE(waitUntil([&] { return !shown("pinSheet"); }));
  }
}

TEST_F(SignInFlow, AutoLockCoversTheTerminalAndNothingTypedReachesIt) {
  prepare();
  ASSERT_NO_FATAL_FAILURE(setUpTerminal());
  ASSERT_TRUE(open());
  ASSERT_NO_FATAL_FAILURE(toCashierLogin("cashier2"));
  const QString pin = pinOf("cashier2");
  tapPin(pin);
  ASSERT_TRUE(waitUntil([&] { return shown("keyRecorderPage"); }, 20s));
  ASSERT_TRUE(waitUntil([&] { return !shown("lockCover"); }));

  int hotkeys = 0;
  auto service = appInjector().get<HotKeysService>();
  const auto count = [&](const HotKey&) { ++hotkeys; };
  await(service->registerPrintHotkey(count));
  await(service->registerMakeOrderHotkey(count));
  await(service->registerToggleThemeHotkey(count));
  auto* recorder = item("keyRecorderPage");
  QMetaObject::invokeMethod(recorder, "focusField");
  // Unlocked, typing and hotkeys arrive.
  typeKeys("12");
  QTest::keyClick(window->window(), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(waitUntil([&] { return recorder->property("typed").toString() == "12"; }));
  EXPECT_EQ(hotkeys, 1);

  // A delay chosen after the login, then the window loses the focus.
  lock().timerChanged(1);
  ASSERT_TRUE(waitUntil([&] { return settings()->getInt("secondsForLock") == 1; }));
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  ASSERT_TRUE(waitUntil([&] { return shown("lockCover") && shown("lockPad"); }));
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  // The lock puts the focus into its PIN field once it is shown; moved beneath before that,
  // the focus would come back to the PIN field in the middle of the scan below.
  auto* pinField = item("lockCover")->findChild<QQuickItem*>("pinInput");
  ASSERT_NE(pinField, nullptr);
  ASSERT_TRUE(waitUntil([&] { return pinField->hasActiveFocus(); }));
  ASSERT_TRUE(test::waitIdle());

  // Even with the focus back in the field beneath, a scan of a product on sale and the hotkeys
  // reach nothing: the cart stays empty, and the lock says why the scan did nothing.
  const QString code =
      tdb.scalar("SELECT bar_code FROM products WHERE measurement = 0 AND status = 1 "
                 "AND bar_code <> '' ORDER BY id LIMIT 1")
          .toString();
  ASSERT_FALSE(code.isEmpty());
  const auto inTheCart = [&] {
    return tdb
        .scalar("SELECT COALESCE(SUM(i.quantity), 0) FROM cart_items i JOIN products p "
                "ON p.id = i.product_id WHERE p.bar_code = ?",
                {code})
        .toDouble();
  };
  const auto noticeShown = [](const QString& message) {
    for (const auto& n : NotificationQueue::instance().notices())
      if (!n.leaving && n.message == message) return true;
    return false;
  };
  ASSERT_EQ(tdb.scalar("SELECT COUNT(*) FROM cart_items").toInt(), 0);
  QMetaObject::invokeMethod(recorder, "focusField");
  ASSERT_TRUE(item("keyRecorderField")->hasActiveFocus());
  const int pressesBefore = recorder->property("keyPresses").toInt();
  // At a scanner's pace by the keys' own times, whatever the machine's load makes of them.
  test::scanAsAScanner(window->window(), code);
  EXPECT_TRUE(waitUntil([&] { return noticeShown(S::current().scanIgnoredWhileLocked()); }));
  QTest::keyClick(window->window(), Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(window->window(), Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClick(window->window(), Qt::Key_T, Qt::MetaModifier);
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(recorder->property("typed").toString(), "12");
  EXPECT_EQ(recorder->property("keyPresses").toInt(), pressesBefore);
  EXPECT_EQ(hotkeys, 1);
  EXPECT_EQ(lock().state().password, "");
  EXPECT_EQ(pinField->property("text").toString(), "");
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM cart_items").toInt(), 0);

  // The cashier's PIN on the lock's pad opens it again: nothing was kept back to reach the cart
  // then, and the same scan now puts the product into it.
  tapPin(pin);
  ASSERT_TRUE(waitUntil([&] { return !shown("lockCover"); }));
  QTest::keyClick(window->window(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(waitUntil([&] { return hotkeys == 2; }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM cart_items").toInt(), 0);
  QMetaObject::invokeMethod(recorder, "focusField");
  test::scanAsAScanner(window->window(), code);
  EXPECT_TRUE(waitUntil([&] { return inTheCart() == 1.0; })) << inTheCart();
}

// A locked till shows nothing of what is done beneath the lock: a notice on screen when it comes
// on goes, and notices about the till raised meanwhile (from a page beneath, from the window as
// a synchronisation's, from nowhere in particular) wait until the PIN; the newest of them then
// show. The lock's own notices show at once.
TEST_F(SignInFlow, UnderTheLockNoticesAboutTheTillWaitForThePin) {
  prepare();
  ASSERT_NO_FATAL_FAILURE(setUpTerminal());
  ASSERT_TRUE(open());
  ASSERT_NO_FATAL_FAILURE(toCashierLogin("cashier1"));
  const QString pin = pinOf("cashier1");
  tapPin(pin);
  ASSERT_TRUE(waitUntil([&] { return shown("keyRecorderPage") && !shown("lockCover"); }, 20s));
  const auto notices = [] {
    QStringList out;
    for (const auto& n : NotificationQueue::instance().notices())
      if (!n.leaving) out << n.message;
    return out;
  };
  CustomNotification::show(item("keyRecorderPage"), NotificationKind::Info, "Ann added");
  ASSERT_EQ(notices(), QStringList{"Ann added"});

  lock().appLocked();
  ASSERT_TRUE(waitUntil([&] { return shown("lockCover") && shown("lockPad"); }));
  EXPECT_EQ(notices(), QStringList{}) << "a notice over the lock";
  CustomNotification::show(item("keyRecorderPage"), NotificationKind::Success, "Saved");
  CustomNotification::show(window->window()->contentItem(), NotificationKind::Error, "Sync failed");
  CustomNotification::show(nullptr, NotificationKind::Warning, "Prices changed");
  CustomNotification::show(nullptr, NotificationKind::Warning, "Prices changed");
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(notices(), QStringList{}) << "a notice over the lock";
  CustomNotification::show(item("lockPad"), NotificationKind::Error, "The lock's own");
  EXPECT_EQ(notices(), QStringList{"The lock's own"});

  ASSERT_NO_FATAL_FAILURE(tapLockPin(pin));
  ASSERT_TRUE(waitUntil([&] { return !shown("lockCover"); }));
  EXPECT_TRUE(waitUntil([&] {
    return notices() == QStringList{"Saved", "Sync failed", "Prices changed"};
  })) << notices().join(" | ").toStdString();
}

TEST_F(SignInFlow, EndingTheSessionFromTheLockReturnsToTheCashierLogin) {
  prepare();
  ASSERT_NO_FATAL_FAILURE(setUpTerminal());
  ASSERT_TRUE(open());
  ASSERT_NO_FATAL_FAILURE(toCashierLogin("cashier1"));
  tapPin(pinOf("cashier1"));
  ASSERT_TRUE(waitUntil([&] { return shown("keyRecorderPage"); }, 20s));
  lock().appLocked();
  ASSERT_TRUE(waitUntil([&] { return shown("endSessionButton"); }));
  window->click(item("endSessionButton"));
  ASSERT_TRUE(waitUntil([&] { return shown("endSessionDialog"); }));
  // A settings store that refuses the change: the reason is shown and the lock stays.
  fakes.secureStore->failWrites = true;
  press("endSessionYes");
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& n : NotificationQueue::instance().notices())
      if (n.kind == NotificationKind::Error && n.message.contains("store refused the change")) return true;
    return false;
  })) << "no error notice";
  EXPECT_TRUE(shown("lockCover"));
  EXPECT_TRUE(names().contains("TerminalRoute"));
  EXPECT_EQ(await(settings()->getSecureString("sessionUserId")), "2");

  fakes.secureStore->failWrites = false;
  ASSERT_TRUE(waitUntil([&] { return !shown("endSessionDialog"); }));
  // A keyboard alone reaches it too, and a screen reader meets it by its name; Tab goes
  // between the PIN and it, nowhere behind the lock.
  QAccessible::setActive(true);
  auto* endButton = QAccessible::queryAccessibleInterface(item("endSessionButton"));
  ASSERT_TRUE(endButton);
  EXPECT_EQ(endButton->role(), QAccessible::Button);
  EXPECT_EQ(endButton->text(QAccessible::Name), S().endThisSession());
  ASSERT_TRUE(waitUntil([&] { return item("pinInput")->hasActiveFocus(); }))
      << "a closed question gives the keys back to the PIN";
  QTest::keyClick(window->window(), Qt::Key_Tab);
  ASSERT_TRUE(waitUntil([&] { return item("endSessionButton")->hasActiveFocus(); }));
  QTest::keyClick(window->window(), Qt::Key_Tab);
  ASSERT_TRUE(waitUntil([&] { return !item("endSessionButton")->hasActiveFocus(); }));
  EXPECT_TRUE(item("pinInput")->hasActiveFocus()) << "the focus stays under the lock";
  QTest::keyClick(window->window(), Qt::Key_Backtab);
  ASSERT_TRUE(waitUntil([&] { return item("endSessionButton")->hasActiveFocus(); }));
  QTest::keyClick(window->window(), Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return shown("endSessionDialog"); }));
  press("endSessionYes");
  ASSERT_TRUE(waitUntil([&] { return names() == QStringList{"CashierLoginRoute"}; }));
  EXPECT_EQ(await(settings()->getSecureString("sessionUserId")), std::nullopt);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM sessions WHERE end_session_time IS NULL").toInt(), 0);

  // A splash page built after the decision still follows it.
  window->app().router()->replaceAll(SplashRoute());
  EXPECT_TRUE(waitUntil([&] { return names() == QStringList{"CashierLoginRoute"}; }, 20s));
}

// The auto-lock shown in the settings is the one in force: after the session ended and the PIN
// login stored its own delay, once a log-out of the organisation has forgotten it (a sign-in
// whose account is a cashier starts the session without storing one), and when it is off.
TEST_F(SignInFlow, TheAutoLockShownIsTheOneInForce) {
  prepare();
  ASSERT_NO_FATAL_FAILURE(setUpTerminal());
  ASSERT_TRUE(open());
  const QString pin = pinOf("cashier1");
  ASSERT_NO_FATAL_FAILURE(toCashierLogin("cashier1"));
  tapPin(pin);
  ASSERT_TRUE(waitUntil([&] { return shown("keyRecorderPage"); }, 20s));
  // The security settings over the sales screen; `check` runs while they are shown.
  const auto inSettings = [&](const std::function<void(QQuickItem* delay)>& check) {
    SettingsSectionIndex::instance().setSelectedSectionIndex(2);
    window->app().router()->push(SettingsRoute());
    ASSERT_TRUE(waitUntil([&] { return shown("autoLockDelay"); }));
    check(item("autoLockDelay"));
    window->app().router()->pop();
    ASSERT_TRUE(waitUntil([&] { return !item("page_SettingsRoute"); }));
  };
  const auto reads = [](QQuickItem* delay, const QString& text) {
    return waitUntil([&] { return delay->property("displayText").toString() == text; });
  };
  // Applied: the lock counts once the window loses the focus, or never.
  const auto counts = [&] {
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(test::waitIdle());
    const bool running = lock().isTimerRunning() && lock().timerInterval() == 60s;
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(waitUntil([&] { return !lock().isTimerRunning(); }));
    return running;
  };

  inSettings([&](QQuickItem* delay) {
    EXPECT_TRUE(reads(delay, S::current().minuteCount(1)));
    QMetaObject::invokeMethod(delay, "activated", Q_ARG(int, 4));
    EXPECT_TRUE(waitUntil([&] { return settings()->getInt("secondsForLock") == 30; }));
    EXPECT_TRUE(reads(delay, S::current().secondCount(30)));
  });
  lock().appLocked();
  ASSERT_TRUE(waitUntil([&] { return shown("endSessionButton"); }));
  window->click(item("endSessionButton"));
  ASSERT_TRUE(waitUntil([&] { return shown("endSessionYes"); }));
  press("endSessionYes");
  ASSERT_TRUE(waitUntil([&] { return names() == QStringList{"CashierLoginRoute"}; }));
  ASSERT_NO_FATAL_FAILURE(toCashierLogin("cashier1"));
  tapPin(pin);
  ASSERT_TRUE(waitUntil([&] { return shown("keyRecorderPage"); }, 20s));
  ASSERT_EQ(settings()->getInt("secondsForLock"), 60);
  inSettings([&](QQuickItem* delay) {
    EXPECT_TRUE(reads(delay, S::current().minuteCount(1)))
        << delay->property("displayText").toString().toStdString();
  });
  EXPECT_TRUE(counts());

  ASSERT_TRUE(await(settings()->remove("secondsForLock")));
  inSettings([&](QQuickItem* delay) {
    EXPECT_TRUE(reads(delay, S::current().minuteCount(1)))
        << delay->property("displayText").toString().toStdString();
  });
  EXPECT_TRUE(counts());

  inSettings([&](QQuickItem* delay) {
    QMetaObject::invokeMethod(delay, "activated", Q_ARG(int, 0));
    EXPECT_TRUE(reads(delay, S::current().disabled()));
  });
  EXPECT_EQ(settings()->getInt("secondsForLock"), -1);
  EXPECT_FALSE(counts());
}

// A screen reader reads the PIN entries and every password field of the sign-in pages: none of
// them, nor any other node, gives out what was typed, and each keeps its label as its name.
TEST_F(SignInFlow, NoAccessibleNodeGivesAwayATypedSecret) {
  prepare();
  ASSERT_NO_FATAL_FAILURE(setUpTerminal());
  ASSERT_TRUE(open());
  window->app().theme()->changeLanguage("en");
  ASSERT_NO_FATAL_FAILURE(toCashierLogin("cashier1"));
  // Switched on after the pages were made, as when a screen reader starts after the till.
  QAccessible::setActive(true);
  const auto under = [](QQuickItem* root, const QString& name) {
    std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
      if (item->objectName() == name) return item;
      for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = find(child)) return found;
      return nullptr;
    };
    return root ? find(root) : nullptr;
  };
  const auto expectAPinEntry = [&](QQuickItem* input, const QString& typed, const char* where) {
    ASSERT_NE(input, nullptr) << where;
    input->forceActiveFocus();
    typeKeys(typed);
    ASSERT_TRUE(waitUntil([&] { return input->property("text").toString() == typed; })) << where;
    QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(input);
    ASSERT_NE(entry, nullptr) << where;
    EXPECT_EQ(entry->text(QAccessible::Name), "Please enter the pincode to access the terminal")
        << where;
    EXPECT_TRUE(entry->state().passwordEdit) << where;
    EXPECT_EQ(nodesGivingAway(window->window(), typed), QStringList{}) << where;
  };
  // A PIN that differs from the cashier's in every digit is refused and stays in the entry.
  const QString pin = pinOf("cashier1");
  QString wrong;
  for (const QChar d : pin) wrong += QChar('0' + (d.digitValue() + 5) % 10);
  ASSERT_NO_FATAL_FAILURE(
      expectAPinEntry(under(item("cashierPinPad"), "pinInput"), wrong, "the cashier login"));
  ASSERT_TRUE(waitUntil([&] { return loginBloc()->property("passwordError").toBool(); }));

  // The lock's entry, after the right PIN opened the till.
  window->click(item("pinKey_clear"));
  tapPin(pin);
  ASSERT_TRUE(waitUntil([&] { return names().contains("TerminalRoute"); }, 20s));
  // The cashier login slides away with its number pad, which has the same names as the lock's.
  ASSERT_TRUE(waitUntil([&] { return !window->find("page_CashierLoginRoute"); }));
  lock().appLocked();
  ASSERT_TRUE(waitUntil([&] { return shown("lockPad"); }));
  ASSERT_NO_FATAL_FAILURE(expectAPinEntry(under(item("lockPad"), "pinInput"), wrong, "the lock"));

  // The password fields of the forms that sign an administrator in, or would sign one up.
  window->click(item("pinKey_clear"));
  tapPin(pin);
  ASSERT_TRUE(waitUntil([&] { return !shown("lockCover"); }));
  const QString secret = QStringLiteral("ref-pass-1");
  for (const QString route : {QStringLiteral("CashierForgotPasswordRoute"),
                              QStringLiteral("LoginFormRoute"), QStringLiteral("SignUpFormRoute")}) {
    window->app().router()->pushNamed(route);
    QQuickItem* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = item("page_" + route)) && shown("page_" + route); }))
        << route.toStdString();
    for (const QString name :
         {QStringLiteral("passwordField"), QStringLiteral("passwordConfirmationField")}) {
      QQuickItem* field = under(page, name);
      if (!field) continue;
      auto* input = qvariant_cast<QQuickItem*>(field->property("field"));
      input->forceActiveFocus();
      typeKeys(secret);
      ASSERT_TRUE(waitUntil([&] { return input->property("text").toString() == secret; }))
          << route.toStdString();
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(input);
      EXPECT_EQ(iface->role(), QAccessible::EditableText);
      EXPECT_TRUE(iface->state().passwordEdit);
      EXPECT_EQ(iface->text(QAccessible::Name), field->property("label").toString())
          << route.toStdString() << " " << name.toStdString();
    }
    EXPECT_EQ(nodesGivingAway(window->window(), secret), QStringList{}) << route.toStdString();
    window->app().router()->pop();
    ASSERT_TRUE(waitUntil([&] { return !names().contains(route); }));
  }
}

TEST_F(SignInFlow, Screenshots) {
  // The splash page, held before and after a failed decision.
  prepare(false);
  ASSERT_NO_FATAL_FAILURE(setUpTerminal());
  ASSERT_TRUE(open());
  ASSERT_TRUE(waitUntil([&] { return shown("splashLogo"); }));
  shoot("splash");
  auto held = std::dynamic_pointer_cast<UndecidedAuthBloc>(window->app().bloc<AuthBloc>());
  const auto locked = std::make_exception_ptr(SecureStoreError(
      QStringLiteral("the default keyring is locked"), SecureStoreError::Kind::Locked));
  held->show(AuthFailedState{errorText(locked), knownCauseKey(locked)});
  ASSERT_TRUE(waitUntil([&] { return shown("startUpRetry"); }));
  // The cause in the cashier's language, not the store's own English.
  EXPECT_EQ(item("startUpFailureText")->property("text").toString(),
            S::current().startUpFailed(S::current().causeSettingsStoreLocked()));
  shoot("splash_failed");

  // The cashier login: the list, a cashier picked, a refused PIN.
  held->show(CashierNotSelectedState{});
  ASSERT_TRUE(waitUntil([&] { return shown("cashierTile_admin"); }, 20s));
  shoot("cashier_login");
  // A search that matches nobody, then the list again.
  item("staffSearchField")->setProperty("text", "zzz");
  QMetaObject::invokeMethod(loginBloc(), "searchQueryChanged", Q_ARG(QString, "zzz"));
  ASSERT_TRUE(waitUntil([&] { return shown("noStaffMembers"); }));
  shoot("cashier_login_no_match");
  item("staffSearchField")->setProperty("text", "");
  QMetaObject::invokeMethod(loginBloc(), "searchQueryChanged", Q_ARG(QString, ""));
  ASSERT_NO_FATAL_FAILURE(toCashierLogin("admin"));
  shoot("cashier_login_admin");
  ASSERT_NO_FATAL_FAILURE(toCashierLogin("cashier1"));
  tapPin("0000" == pinOf("cashier1") ? "1111" : "0000");
  ASSERT_TRUE(waitUntil([&] { return loginBloc()->property("passwordError").toBool(); }));
  shoot("cashier_login_wrong_pin");

  // The lock, then its end-session question.
  window->click(item("pinKey_clear"));
  tapPin(pinOf("cashier1"));
  ASSERT_TRUE(waitUntil([&] { return shown("keyRecorderPage"); }, 20s));
  lock().appLocked();
  ASSERT_TRUE(waitUntil([&] { return shown("lockPad"); }));
  shoot("lock");
  window->click(item("endSessionButton"));
  ASSERT_TRUE(waitUntil([&] { return shown("endSessionDialog"); }));
  shoot("lock_end_session");
}

}  // namespace
