// A new terminal from the account sign-in to work, in the real root view over a test database
// and the fake back office: the sign-in, the choice of organisation and terminal in the sheet,
// the download summary, the first download with its steps, the cashier list and where it leads;
// and the migration run of a set-up terminal.
// ctest-label: ui

#include <gtest/gtest.h>

#include <algorithm>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "application/sync_organization/sync_organization_bloc.h"
#include "core/folder_picker.h"
#include "core/l10n/formatting.h"
#include "core/logging.h"
#include "domain/authentication/sign_in_navigator.h"
#include "generated/messages.h"
#include "infrastructure/core/http/api_config.h"
#include "presentation/authentication/organization_selection/selection_sheet_model.h"
#include "presentation/widgets/notification_queue.h"
#include "support/accessibility_audit.h"
#include "support/async.h"
#include "support/out_of_reach.h"
#include "support/cut_texts.h"
#include "support/fake_server/fake_back_office.h"
#include "support/first_download_rig.h"
#include "support/paths.h"
#include "support/qt_gtest_printers.h"
#include "support/screenshots.h"
#include "support/shell_window.h"
#include "support/temp_app_database.h"
#include "support/still.h"
#include "support/window_keys.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

class FakeFolderPicker : public FolderPicker {
 public:
  QCoro::Task<std::optional<QString>> pickFolder() override {
    ++calls;
    co_return std::optional<QString>(answer);  // a copy: co_return moves from what it is given
  }
  std::optional<QString> answer;
  int calls = 0;
};

class AccountSignIn : public ::testing::Test {
 public:
  AccountSignIn() {
    server.addAccount(QStringLiteral("admin"), QStringLiteral("s3cret"));
    server.organization().otherOrganizations = {{2, QStringLiteral("Second Shop")}};
    server.organization().terminals = {{11, QStringLiteral("Till A"), true, QStringLiteral("A")},
                                       {12, QStringLiteral("Till B"), true, QStringLiteral("B")},
                                       {13, QStringLiteral("Till C"), true, QStringLiteral("C")}};
    http::ApiConfig::current().apiEndpoint = server.baseUrl();
    picker->answer = folder.path();
  }
  ~AccountSignIn() override {
    window.reset();
    NotificationQueue::instance().clear();
    http::ApiConfig::current() = savedConfig;
  }

  void prepare() {
    window.reset();
    window = std::make_unique<ShellWindow>(fakes);
    appInjector().registerSingleton<AppDatabase>(tdb.db);
    appInjector().registerSingleton<FolderPicker>(std::static_pointer_cast<FolderPicker>(picker));
    appInjector().registerSingleton<NetworkClock>(
        std::static_pointer_cast<NetworkClock>(std::make_shared<LocalNetworkClock>()));
  }
  void open(const PageRouteInfo& route) {
    ASSERT_TRUE(window->load());
    window->app().router()->replaceAll(route);
    const QString name = QStringLiteral("page_") + route.name;
    ASSERT_TRUE(waitUntil([&] {
      auto* page = window->find(name);
      return page && page->mapToScene({0, 0}).x() == 0;
    }));
  }

  QQuickItem* item(const QString& name) const {
    auto* found = window->find(name);
    if (!found) ADD_FAILURE() << "no item " << name.toStdString();
    return found;
  }
  // The first item of that name that is shown (visible and not transparent), or null.
  QQuickItem* findShown(const QString& name) const {
    std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* i) -> QQuickItem* {
      if (!i->isVisible() || i->opacity() == 0) return nullptr;
      if (i->objectName() == name) return i;
      for (auto* child : i->childItems())
        if (auto* found = walk(child)) return found;
      return nullptr;
    };
    return walk(window->window()->contentItem());
  }
  bool shown(const QString& name) const { return findShown(name) != nullptr; }
  // Scrolls the nearest scrolling area so that the item's centre is in the window.
  void scrollIntoView(QQuickItem* target) {
    const auto centreY = [&] { return target->mapToScene({0, target->height() / 2}).y(); };
    for (auto* i = target->parentItem(); i; i = i->parentItem()) {
      if (!i->inherits("QQuickFlickable")) continue;
      if (centreY() >= 0 && centreY() < window->window()->height()) return;
      const qreal inside = target->mapToItem(i, {0, target->height() / 2}).y();
      const qreal most = std::max(0.0, i->property("contentHeight").toReal() - i->height());
      const qreal at = i->property("contentY").toReal() + inside - i->height() / 2;
      i->setProperty("contentY", std::clamp(at, 0.0, most));
    }
  }
  // Waits for the item to be shown and clicks it.
  void tap(const QString& name) {
    ASSERT_TRUE(waitUntil([&] { return shown(name) && findShown(name)->isEnabled(); }))
        << name.toStdString();
    // A click while the sheet's pages still slide, or while a closing sheet still covers the
    // window, misses its target.
    ASSERT_TRUE(waitUntil([&] { return test::reachable(findShown(name)); })) << name.toStdString();
    scrollIntoView(findShown(name));
    ASSERT_TRUE(waitUntil([&] { return test::reachable(findShown(name)); })) << name.toStdString();
    window->click(findShown(name));
  }
  void type(const char* field, const QString& text) {
    auto* input = qvariant_cast<QQuickItem*>(item(QString::fromLatin1(field))->property("field"));
    window->click(input);
    input->forceActiveFocus();
    if (!input->hasActiveFocus()) ADD_FAILURE() << field << " takes no focus";
    QTest::keySequence(window->window(), QKeySequence::SelectAll);
    QTest::keyClick(window->window(), Qt::Key_Backspace);
    test::typeAsAPerson(window->window(), text);
  }
  QStringList notices() const {
    QStringList out;
    for (const auto& n : NotificationQueue::instance().notices()) out << n.message;
    return out;
  }
  QString setting(const char* key) const {
    return fakes.secureStore->entries.value(QString::fromLatin1(key));
  }
  // An item of that name is shown with a text that holds the needle.
  bool showsTextContaining(const char* name, const QString& needle) const {
    std::function<bool(QQuickItem*)> walk = [&](QQuickItem* i) {
      if (i->objectName() == QLatin1String(name) && i->isVisible() &&
          i->property("text").toString().contains(needle))
        return true;
      for (auto* child : i->childItems())
        if (child->isVisible() && walk(child)) return true;
      return false;
    };
    return walk(window->window()->contentItem());
  }
  QStringList currentNames() { return window->app().router()->currentNames(); }
  // What terminal 11 of the organisation left unsent in this till before its session ended: a
  // sale, a customer with money of her own on it, and a shift. Gives the sale's number.
  QString soldAtAnotherTerminal() {
    ownTill(*tdb.db, {1, 11, server.organization().name, QStringLiteral("Till A")});
    const QString sale = QStringLiteral("5b0f2c1e-7d3a-4e8b-9c2f-0000000a1234");
    tdb.exec("INSERT INTO users (id, username, first_name, last_name) VALUES "
             "(901, 'aziza', 'Aziza', 'Karimova')");
    tdb.exec("INSERT INTO staff_members (id, user_id, cashier_external_id, password) VALUES "
             "(901, 901, 901, '')");
    tdb.exec("INSERT INTO sessions (id, staff_id, start_session_time, end_session_time) VALUES "
             "('shift-a', 901, 1765000000, 1765003600)");
    tdb.exec("INSERT INTO orders (id, cart_id, staff_id, total_price, "
             "total_price_without_discount, date) VALUES (?, 1, 901, 12000, 12000, 1765001000)",
             {sale});
    tdb.exec("INSERT INTO orders_products (cart_id, product_id, product_price, product_name, "
             "quantity, order_id, date) VALUES (1, 1, 12000, 'Patir', 1, ?, 1765001000)",
             {sale});
    tdb.exec("INSERT INTO clients (id, first_name, last_name, qr_code_id, created_at, updated_at) "
             "VALUES ('client-a', 'Bekzod', 'Aliev', 'q-a', 1765001500, 1765001500)");
    tdb.exec("INSERT INTO client_transactions (id, client_id, amount, created_at) VALUES "
             "('entry-a', 'client-a', 50000, 1765001600)");
    return QStringLiteral("#") + sale.section(QLatin1Char('-'), -1);
  }
  void signInToTheSummary(const char* terminal) {
    type("usernameField", QStringLiteral("admin"));
    type("passwordField", QStringLiteral("s3cret"));
    tap(QStringLiteral("signInButton"));
    chooseTheTerminal(terminal);
  }
  void chooseTheTerminal(const char* terminal) {
    tap(QStringLiteral("organization_1"));
    tap(QString::fromLatin1(terminal));
    ASSERT_TRUE(waitUntil([&] { return item("startSynchronizingButton")->isEnabled(); }));
  }
  // The sign-in's sheet, behind the form, with the first organisation chosen and its
  // terminals listed.
  void sheetAtTheFirstShop(std::unique_ptr<SelectionSheetModel>* out) {
    prepare();
    open(LoginFormRoute());
    const auto pair = server.issueTokens(1h, server.accountClaims(QStringLiteral("admin")));
    auto sheet = std::make_unique<SelectionSheetModel>(Tokens{pair.refresh, pair.access});
    sheet->fetchOrganizations();
    ASSERT_TRUE(waitUntil([&] { return !sheet->organizationList()->organizations().isEmpty(); }));
    sheet->chooseOrganization(1);
    ASSERT_TRUE(waitUntil([&] { return sheet->posTerminals()->organizationId() == 1; }));
    *out = std::move(sheet);
  }
  QString savedList() const {
    QFile file(folder.filePath(QStringLiteral("cashiers_list.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  FakeBackOffice server;
  http::ApiConfig savedConfig = http::ApiConfig::current();
  ShellFakes fakes;
  TempAppDatabase tdb;
  std::shared_ptr<FakeFolderPicker> picker = std::make_shared<FakeFolderPicker>();
  QTemporaryDir folder;
  std::unique_ptr<ShellWindow> window;
};

// The account the back office reports is user 1: it is a cashier when a staff member of the
// organisation has that user and a cashier id.
TEST_F(AccountSignIn, FromTheSignInThroughTheDownloadToWork) {
  struct Case {
    const char* name;
    bool accountIsCashier;
    QString leadsTo;
  };
  for (const Case& c : {Case{"an administrator", false, QStringLiteral("CashierLoginRoute")},
                        Case{"a cashier", true, QStringLiteral("TerminalRoute")}}) {
    SCOPED_TRACE(c.name);
    if (c.accountIsCashier) {
      server.organization().staff[0].userId = 1;
      ASSERT_NE(server.organization().staff[0].cashierId, 0);
    }
    fakes.secureStore->entries.clear();
    NotificationQueue::instance().clear();
    QFile::remove(folder.filePath(QStringLiteral("cashiers_list.txt")));
    LogCapture log;
    prepare();
    open(LoginFormRoute());
    EXPECT_TRUE(shown(QStringLiteral("loginFormDesktop")));

    // A wrong password: what to check, in the page's words, with the server's own marked as
    // its, the form as it was.
    type("usernameField", QStringLiteral("admin"));
    type("passwordField", QStringLiteral("wrong"));
    tap(QStringLiteral("signInButton"));
    ASSERT_TRUE(waitUntil([&] {
      return notices().contains(
          S::current().checkUserNameAndPassword() + " " +
          S::current().serverSaid("No active account found with the given credentials"));
    })) << notices().join(" | ").toStdString();
    EXPECT_EQ(window->shownPopup(QStringLiteral("selectionSheet")), nullptr);

    // The right one, sent with Enter: the sheet lists the account's organisations.
    type("passwordField", QStringLiteral("s3cret"));
    QTest::keyClick(window->window(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("organization_1")); }))
        << server.requestsTo(QStringLiteral("/account/login/")).size() << " sign-ins";
    tap(QStringLiteral("organization_1"));
    tap(QStringLiteral("terminal_12"));
    for (const char* terminal : {"terminal_11", "terminal_13"})
      EXPECT_NE(window->find(QString::fromLatin1(terminal)), nullptr) << terminal;
    ASSERT_TRUE(waitUntil([&] { return item("startSynchronizingButton")->isEnabled(); }));
    EXPECT_EQ(item("count_products")->property("text").toString(),
              QString::number(server.organization().products.size()));
    EXPECT_EQ(item("count_cashiers")->property("text").toString(),
              QString::number(server.organization().staff.size()));
    EXPECT_TRUE(setting("accessToken").isEmpty()) << "nothing is stored before the download";
    // The summary sheet over the sign-in page: every control named, every text in the language.
    if (!c.accountIsCashier) EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");

    tap(QStringLiteral("startSynchronizingButton"));
    ASSERT_TRUE(waitUntil([&] { return currentNames().contains("SyncDataRoute"); }));
    EXPECT_EQ(window->app().router()->root()->depth(), 1) << "nothing leads back";
    // The first step names the organisation chosen in the sheet.
    ASSERT_TRUE(waitUntil([&] {
      return showsTextContaining("stepTitle", server.organization().name);
    })) << server.organization().name.toStdString();
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("cashierListButton")); }, 60s));
    EXPECT_EQ(item("progressPercent")->property("text").toString(), "100%");
    // Done: the page says so instead of asking to wait, and brings the button into view.
    const QString headline = item("headline")->property("text").toString();
    EXPECT_TRUE(headline == "Синхронизация завершена" || headline == "Synchronization Complete")
        << headline.toStdString();
    EXPECT_FALSE(shown(QStringLiteral("pleaseWaitLine")));
    EXPECT_TRUE(waitUntil([&] {
      QQuickItem* button = item("cashierListButton");
      const QPointF end = button->mapToScene(QPointF(0, button->height()));
      return end.y() <= window->window()->height();
    })) << "the cashier-list button stays below the window's edge";
    EXPECT_EQ(setting("selectedOrganizationId"), "1");
    EXPECT_EQ(setting("selectedPosTerminalId"), "12");
    EXPECT_FALSE(setting("accessToken").isEmpty());
    EXPECT_EQ(setting("sessionUserId").isEmpty(), !c.accountIsCashier);

    // The cashier list: saved once, owner-only, then on to work.
    ASSERT_TRUE(waitUntil([&] {
      return item("cashierListButtonText")->property("text").toString() ==
                 "Скачать список сотрудников" ||
             item("cashierListButtonText")->property("text").toString() == "Download Staff List";
    })) << item("cashierListButtonText")->property("text").toString().toStdString();
    tap(QStringLiteral("cashierListButton"));
    ASSERT_TRUE(waitUntil([&] { return setting("passcodeSaved") == "true"; }))
        << picker->calls << " pickers; " << notices().join(" | ").toStdString() << "; "
        << setting("passcodeSaved").toStdString();
    const QString list = savedList();
    EXPECT_EQ(list.count(QStringLiteral("Pinkod: ")), server.organization().staff.size());
    EXPECT_EQ(fileMode(folder.filePath(QStringLiteral("cashiers_list.txt"))) & 077, 0u);
    tap(QStringLiteral("cashierListButton"));
    ASSERT_TRUE(waitUntil([&] { return currentNames().contains(c.leadsTo); }))
        << currentNames().join("/").toStdString();

    for (const char* secret : {"s3cret", "wrong"})
      EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << secret;
    // Four digits also turn up by chance in dates, times and the back office's ids. What must
    // never be logged is a PIN as a number of its own; the request logger's lines only echo what
    // the back office sent, which never holds the PINs the terminal makes.
    QStringList ownLines;
    for (const QString& line : log.lines())
      if (!line.contains(QChar(u'\u2551'))) ownLines << line;
    const QString own = ownLines.join(QLatin1Char('\n'))
                            .remove(QRegularExpression(QStringLiteral(
                                "\\d{4}-\\d{2}-\\d{2}([T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?")));
    const auto pins = QRegularExpression(QStringLiteral("Pinkod: (\\d{4})"));
    for (auto it = pins.globalMatch(list); it.hasNext();) {
      const QString pin = it.next().captured(1);
      EXPECT_FALSE(
          QRegularExpression(QStringLiteral("(?<!\\d)%1(?!\\d)").arg(pin)).match(own).hasMatch())
          << "the PIN " << pin.toStdString() << " in the log";
    }
  }
}

// A till holding what another terminal sold, not on the server yet, asks before it downloads
// for this one, naming each record and where it was made, with the keyboard on going back; going
// back downloads nothing and loses nothing. Losing them goes on with the download, which leaves
// nothing of them.
TEST_F(AccountSignIn, RecordsOfAnotherTerminalAreAskedAboutBeforeAnythingIsDownloaded) {
  const QString number = soldAtAnotherTerminal();
  prepare();
  open(LoginFormRoute());
  signInToTheSummary("terminal_12");
  tap(QStringLiteral("startSynchronizingButton"));
  ASSERT_TRUE(waitUntil([&] {
    return window->showsText(S::current().otherTillRecordsTitle()) &&
           test::reachable(findShown(QStringLiteral("chooseOtherTillButton")));
  }));
  for (const QString& text :
       {S::current().otherTillRecordsTitle(),
        S::current().otherTillRecordsBody(3, server.organization().name, QStringLiteral("Till A")),
        number, QStringLiteral("Bekzod Aliev"), S::current().unsentMoney(formatMoney(50000)),
        S::current().shiftOf(QStringLiteral("Aziza Karimova")),
        S::current().chooseThatTerminal(), S::current().loseRecordsAndGoOn(3)})
    EXPECT_TRUE(window->showsText(text)) << text.toStdString();
  EXPECT_EQ(server.countOf(FakeEndpoint::categories), 0) << "nothing downloaded";

  // The keyboard is on going back.
  ASSERT_TRUE(waitUntil([&] {
    auto* safe = findShown(QStringLiteral("chooseOtherTillButton"));
    return safe && safe->hasActiveFocus();
  }));
  QTest::keyClick(window->window(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] {
    return !window->shownPopup(QStringLiteral("otherTillRecordsDialog")) &&
           shown(QStringLiteral("organization_1")) && !shown(QStringLiteral("terminal_12"));
  }));
  EXPECT_FALSE(currentNames().contains("SyncDataRoute"));
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM orders").toInt(), 1);
  EXPECT_EQ(server.countOf(FakeEndpoint::categories), 0);

  chooseTheTerminal("terminal_12");
  tap(QStringLiteral("startSynchronizingButton"));
  tap(QStringLiteral("loseOtherTillRecordsButton"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("cashierListButton")); }, 60s));
  EXPECT_EQ(setting("selectedPosTerminalId"), "12");
  for (const char* table : {"orders", "clients", "client_transactions", "sessions"})
    EXPECT_EQ(tdb.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE organization_id IS NOT 1 "
                                        "OR pos_terminal_id IS NOT 12")
                             .arg(QLatin1String(table)))
                  .toInt(),
              0)
        << table;
}

// The organisation chosen again and its terminal tapped at once, from the list fetched before:
// the download asked for while the organisation's own list is on its way starts as it comes,
// with that list, rather than not at all.
TEST_F(AccountSignIn, AStartPressedWhileTheTerminalsComeStartsWhenTheyHaveCome) {
  std::unique_ptr<SelectionSheetModel> model;
  ASSERT_NO_FATAL_FAILURE(sheetAtTheFirstShop(&model));
  SelectionSheetModel& sheet = *model;
  std::function<void()> answerTerminals;
  server.addFault(FakeEndpoint::terminals,
                  {.times = 1, .hold = [&](std::function<void()> release) {
                     answerTerminals = std::move(release);
                   }});
  sheet.chooseOrganization(1);
  ASSERT_FALSE(sheet.chooseTerminal(12).isEmpty());
  ASSERT_TRUE(waitUntil([&] { return bool(answerTerminals) && sheet.summaryStatus() == "summary"; }));
  sheet.startDownload();
  ASSERT_TRUE(waitUntil([&] { return sheet.starting() && sheet.otherTill().isEmpty(); }));
  EXPECT_FALSE(currentNames().contains("SyncDataRoute"));
  answerTerminals();
  ASSERT_TRUE(waitUntil([&] { return currentNames().contains("SyncDataRoute"); }));
  const SyncDataRouteArgs* args = nullptr;
  for (auto* level = window->app().router()->root(); level && level->top() && !args;
       level = level->top()->childRouter())
    args = level->top()->info().argsAs<SyncDataRouteArgs>();
  ASSERT_TRUE(args) << currentNames().join("/").toStdString();
  EXPECT_EQ(args->posTerminals.size(), 3);
  EXPECT_EQ(args->posTerminal.id, 12);
}

// The same terminal chosen again: the summary asked for anew is loading from the moment it is
// asked for, not the one before, which would let the start be pressed on it for a moment and
// then take the press away.
TEST_F(AccountSignIn, TheSummaryAskedForAgainLoadsFromTheMomentItIsAsked) {
  std::unique_ptr<SelectionSheetModel> model;
  ASSERT_NO_FATAL_FAILURE(sheetAtTheFirstShop(&model));
  SelectionSheetModel& sheet = *model;
  ASSERT_FALSE(sheet.chooseTerminal(12).isEmpty());
  ASSERT_TRUE(waitUntil([&] { return sheet.summaryStatus() == "summary"; }));
  const QVariantMap before = sheet.summary();
  const int asked = server.countOf(FakeEndpoint::checkUpdates);

  for (const auto& again : std::vector<std::function<void()>>{
           [&] { sheet.chooseTerminal(12); }, [&] { sheet.fetchSyncDataInfo(); }}) {
    again();
    EXPECT_EQ(sheet.summaryStatus(), "loading");
    EXPECT_TRUE(sheet.summary().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return sheet.summaryStatus() == "summary"; }));
    EXPECT_EQ(sheet.summary(), before);
  }
  EXPECT_EQ(server.countOf(FakeEndpoint::checkUpdates), asked + 2);
}

// A screen reader hears the page in front only: the sign-in form is not there for it under the
// sheet of organisations, terminals and the summary, nor is the form or its sheet once the
// download page has come, however long the form takes to slide away.
TEST_F(AccountSignIn, AReaderHearsOnlyThePageInFront) {
  QAccessible::setActive(true);
  prepare();
  open(LoginFormRoute());
  // The object names of the controls a reader meets walking down from the window.
  const auto met = [&] {
    QStringList names;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
      for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (auto* item = qobject_cast<QQuickItem*>(child->object()); item &&
            !item->objectName().isEmpty() && !child->state().invisible)
          names << item->objectName();
        walk(child);
      }
    };
    walk(QAccessible::queryAccessibleInterface(window->window()));
    return names;
  };
  EXPECT_TRUE(met().contains("signInButton"));
  type("usernameField", QStringLiteral("admin"));
  type("passwordField", QStringLiteral("s3cret"));
  QTest::keyClick(window->window(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("organization_1")); }));
  EXPECT_TRUE(met().contains("organization_1"));
  EXPECT_FALSE(met().contains("signInButton")) << "the form under the sheet";

  // Once a page has come in front (its way in over), the reader hears nothing of those behind.
  QStringList now;
  const auto hearsNoneOf = [&](std::initializer_list<const char*> behind) {
    return waitUntil([&] {
      now = met();
      return std::none_of(behind.begin(), behind.end(),
                          [&](const char* name) { return now.contains(name); });
    });
  };
  tap(QStringLiteral("organization_1"));
  tap(QStringLiteral("terminal_12"));
  ASSERT_TRUE(waitUntil([&] { return item("startSynchronizingButton")->isEnabled(); }));
  EXPECT_TRUE(hearsNoneOf({"signInButton", "organization_1", "terminal_12"}))
      << now.join(' ').toStdString();
  EXPECT_TRUE(now.contains("startSynchronizingButton"));

  tap(QStringLiteral("startSynchronizingButton"));
  ASSERT_TRUE(waitUntil([&] { return currentNames().contains("SyncDataRoute"); }));
  EXPECT_TRUE(hearsNoneOf({"signInButton", "sheetBackButton", "startSynchronizingButton"}))
      << now.join(' ').toStdString();
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("cashierListButton")); }, 60s));
  EXPECT_TRUE(hearsNoneOf({"signInButton", "sheetBackButton", "startSynchronizingButton"}))
      << now.join(' ').toStdString();
  EXPECT_TRUE(now.contains("cashierListButton"));
}

TEST_F(AccountSignIn, TheSheetStartsAfreshAndShowsFailures) {
  prepare();
  open(LoginFormRoute());
  type("usernameField", QStringLiteral("admin"));
  type("passwordField", QStringLiteral("s3cret"));
  tap(QStringLiteral("signInButton"));
  tap(QStringLiteral("organization_2"));
  // The second organisation is unknown to the terminals endpoint: what that means and Reload.
  ASSERT_TRUE(waitUntil(
      [&] { return showsTextContaining("sheetMessage", S::current().statusNotFound(404)); }));
  tap(QStringLiteral("sheetBackButton"));
  tap(QStringLiteral("organization_1"));
  ASSERT_TRUE(waitUntil([&] { return window->find(QStringLiteral("terminal_11")) != nullptr; }));
  // The title is read out as the words it shows, without the markup that makes them bold.
  QAccessible::setActive(true);
  QQuickItem* title = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    title = window->shownItem(QStringLiteral("sheetTitle"));
    return title && title->property("text").toString().contains(QStringLiteral("<b>"));
  }));
  const QString spoken = QAccessible::queryAccessibleInterface(title)->text(QAccessible::Name);
  EXPECT_TRUE(spoken.endsWith(QStringLiteral(": Kelvu Test Shop")) && !spoken.contains(u'<'))
      << spoken.toStdString();

  // Closing the sheet keeps the form; signing in again opens a new sheet with a new fetch.
  const int fetchesBefore = server.requestsTo(QStringLiteral("/v1.0/orgs/")).size();
  ASSERT_NE(window->shownPopup(QStringLiteral("selectionSheet")), nullptr);
  tap(QStringLiteral("sheetCloseButton"));
  ASSERT_TRUE(
      waitUntil([&] { return window->shownPopup(QStringLiteral("selectionSheet")) == nullptr; }));
  EXPECT_EQ(qvariant_cast<QQuickItem*>(item("passwordField")->property("field"))
                ->property("text")
                .toString(),
            "s3cret");
  tap(QStringLiteral("signInButton"));
  tap(QStringLiteral("organization_1"));
  EXPECT_GT(server.requestsTo(QStringLiteral("/v1.0/orgs/")).size(), fetchesBefore);

  // A summary that cannot be fetched keeps the start button disabled.
  server.addFault(FakeEndpoint::checkUpdates,
                  {.reply = FakeReply::detail(503, QStringLiteral("Maintenance"))});
  tap(QStringLiteral("terminal_11"));
  ASSERT_TRUE(waitUntil([&] {
    return item("summaryMessage")
        ->property("text")
        .toString()
        .contains(QStringLiteral("Maintenance"));
  }));
  EXPECT_FALSE(item("startSynchronizingButton")->isEnabled());
  server.clearFaults();
  tap(QStringLiteral("reloadButton"));
  EXPECT_TRUE(waitUntil([&] { return item("startSynchronizingButton")->isEnabled(); }));
}

TEST_F(AccountSignIn, TheMobileFormBelow600) {
  prepare();
  open(LoginFormRoute());
  for (const auto& layout :
       {std::pair{600, "loginFormDesktop"}, std::pair{599, "loginFormMobile"}}) {
    window->window()->resize(layout.first, 800);
    EXPECT_TRUE(waitUntil([&] { return shown(QString::fromLatin1(layout.second)); }))
        << layout.first;
  }
}

// The sign-in page says that the session ended, in the language of the till, when it comes
// because the back office ended the account's session, also when that comes while the page
// shown is still changing; not when it comes for a first sign-in or after the organisation's
// log-out.
TEST_F(AccountSignIn, TheSignInPageSaysWhyOnlyWhenTheBackOfficeEndedTheSession) {
  struct Case {
    const char* language;
    const char* title;
    const char* message;
    // Ended while the sign-up page slides in over the sign-in page, the language row in the air.
    bool midChange;
  } cases[] = {
      {"en", "Session expired", "Your session has expired. Please sign in again.", false},
      {"ru", "Сессия истекла", "Срок действия сессии истёк. Пожалуйста, войдите снова.", true},
      {"uz", "Seans muddati tugadi", "Seansingiz muddati tugadi. Iltimos, qaytadan kiring.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    fakes.secureStore->entries.insert(QStringLiteral("language"), QString::fromLatin1(c.language));
    prepare();
    if (c.midChange) {
      open(LoginFormRoute());
      window->app().router()->replaceAll(SignUpFormRoute());
      ASSERT_TRUE(item("rootRouterView")->property("busy").toBool());
    } else {
      open(SignUpFormRoute());
    }
    appInjector().get<ISignInNavigator>()->replaceWithSignIn();
    ASSERT_TRUE(waitUntil([&] {
      auto* page = window->find(QStringLiteral("page_LoginFormRoute"));
      return shown(QStringLiteral("sessionEndedNotice")) && test::inPlace(page) &&
             page->mapToScene({0, 0}).x() == 0 &&
             !window->find(QStringLiteral("page_SignUpFormRoute"));
    }));
    EXPECT_EQ(window->app().router()->currentNames(), QStringList{"LoginFormRoute"});
    EXPECT_EQ(findShown("sessionEndedTitle")->property("text").toString(),
              QString::fromUtf8(c.title));
    EXPECT_EQ(findShown("sessionEndedMessage")->property("text").toString(),
              QString::fromUtf8(c.message));
    // Above the fields, nothing cut at the narrowest window.
    EXPECT_LT(findShown("sessionEndedNotice")->mapToScene({0, 0}).y(),
              item("usernameField")->mapToScene({0, 0}).y());
    window->window()->resize(400, 800);
    test::waitStill(window->window());
    EXPECT_EQ(test::cutTexts(window->window()->contentItem()), QStringList{});

    // The page that comes after a log-out, or on a till not signed in yet: the fields alone.
    window->app().router()->replaceAll(LoginFormRoute());
    EXPECT_TRUE(waitUntil([&] {
      return shown(QStringLiteral("usernameField")) && !shown(QStringLiteral("sessionEndedNotice"));
    }));
  }
}

// A set-up terminal whose database was migrated downloads again without losing its PINs and
// carts: a failed step and a failed final step are both shown and reloaded in migration mode.
TEST_F(AccountSignIn, AMigrationRunKeepsPinsAndCartsThroughFailures) {
  prepare();
  const auto pair = server.issueTokens(1h, server.accountClaims(QStringLiteral("admin")));
  const auto choice = FirstDownloadRig::choose(Tokens{pair.refresh, pair.access}, 1);
  {
    auto download = appInjector().get<SyncOrganizationBloc>();
    ASSERT_TRUE(FirstDownloadRig::runToTheEnd(*download, choice));
    ASSERT_TRUE(download->isAllDataSaved());
  }
  tdb.exec(QStringLiteral("UPDATE staff_members SET password = '1357'"));
  tdb.exec(QStringLiteral("INSERT INTO carts (id, name) VALUES (40, 'Kept cart')"));
  tdb.exec(
      QStringLiteral("INSERT INTO cart_items (cart_id, product_id, quantity) "
                     "SELECT 40, id, 2 FROM products LIMIT 1"));
  fakes.secureStore->entries.insert(QStringLiteral("needsMigrationSync"), QStringLiteral("true"));
  server.clearRequests();

  open(SyncDataRoute(choice.tokens, choice.organization, choice.posTerminal, choice.organizations,
                     choice.posTerminals, true));
  EXPECT_TRUE(shown(QStringLiteral("migrationView")));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(server.requests().isEmpty()) << "nothing is fetched before the start";

  server.addFault(
      FakeEndpoint::products,
      {.reply = FakeReply::detail(500, QStringLiteral("Products are down")), .times = 1});
  tap(QStringLiteral("startMigrationButton"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("reloadButton")); }, 30s));
  // The server's words only after sentences in the user's language (Russian here), marked as
  // its words.
  EXPECT_TRUE(waitUntil([&] {
    return showsTextContaining("stepError",
                               QString::fromUtf8("Что-то пошло не так (Ошибка 500: сервер не смог "
                                                 "обработать запрос. Сервер: Products are down)"));
  }));
  EXPECT_TRUE(waitUntil([&] { return item("step_payment_method")->opacity() == 0; }))
      << "a step after the failed one stays hidden";
  // The page says the download stopped, no longer that it runs and must not be closed.
  EXPECT_EQ(item("headline")->property("text").toString(), S::current().downloadStopped());
  EXPECT_EQ(item("pleaseWaitLine")->property("text").toString(), S::current().downloadStoppedHint());
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");

  // The final step fails too: the error shows, the flag stays for the next start.
  tdb.exec(QStringLiteral("ALTER TABLE terminals RENAME TO terminals_aside"));
  tap(QStringLiteral("reloadButton"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("saveFailure")); }, 60s));
  EXPECT_FALSE(shown(QStringLiteral("successSection")));
  EXPECT_EQ(item("headline")->property("text").toString(), S::current().downloadStopped());
  EXPECT_EQ(setting("needsMigrationSync"), "true");

  tdb.exec(QStringLiteral("ALTER TABLE terminals_aside RENAME TO terminals"));
  tap(QStringLiteral("reloadButton"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("continueButton")); }, 30s));
  EXPECT_TRUE(
      waitUntil([&] { return !fakes.secureStore->entries.contains("needsMigrationSync"); }));
  EXPECT_EQ(
      tdb.scalar(QStringLiteral("SELECT COUNT(*) FROM staff_members WHERE password <> '1357'"))
          .toInt(),
      0);
  EXPECT_EQ(
      tdb.scalar(QStringLiteral("SELECT COUNT(*) FROM cart_items WHERE cart_id = 40")).toInt(), 1);

  tap(QStringLiteral("continueButton"));
  ASSERT_TRUE(waitUntil([&] { return currentNames() == QStringList{"CashierLoginRoute"}; }));
}

// While the products are awaited their step's spinner keeps turning; the rows stay the page's
// own from start to end, so that a step's icon cross-fades instead of a new row appearing.
TEST_F(AccountSignIn, AStepAwaitingItsPagesShowsItTurning) {
  prepare();
  const auto pair = server.issueTokens(1h, server.accountClaims(QStringLiteral("admin")));
  const auto choice = FirstDownloadRig::choose(Tokens{pair.refresh, pair.access}, 1);
  std::function<void()> sendProducts;
  server.addFault(FakeEndpoint::products, {.times = 1, .hold = [&](std::function<void()> release) {
                                             sendProducts = std::move(release);
                                           }});
  open(SyncDataRoute(choice.tokens, choice.organization, choice.posTerminal, choice.organizations,
                     choice.posTerminals, false));
  ASSERT_TRUE(waitUntil([&] { return bool(sendProducts); }, 30s));
  const QPointer<QQuickItem> row = item("step_products");
  ASSERT_TRUE(row);
  ASSERT_EQ(row->property("kind").toString(), "loading");
  // The steps after it have not started (the state holder marks some as loading at once): none
  // turns, and none shows below the hidden payment methods' row, which would leave a gap.
  for (const char* later : {"step_payment_method", "step_clients", "step_cashiers"}) {
    EXPECT_EQ(item(later)->property("kind").toString(), "waiting") << later;
    EXPECT_EQ(item(later)->property("opacity").toDouble(), 0.0) << later;
  }
  QQuickItem* spinner = nullptr;
  for (auto* child : row->findChildren<QQuickItem*>())
    if (child->objectName() == QStringLiteral("stepSpinner")) spinner = child;
  ASSERT_NE(spinner, nullptr);
  QSet<int> turns;
  EXPECT_TRUE(waitUntil([&] {
    turns.insert(spinner->property("step").toInt());
    return turns.size() >= 3;
  })) << turns.size() << " positions while the page was awaited";
  EXPECT_EQ(row->property("kind").toString(), "loading");

  sendProducts();
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("cashierListButton")); }, 60s));
  EXPECT_EQ(window->find(QStringLiteral("step_products")), row.data())
      << "the products' row was made again";
  ASSERT_TRUE(row);
  EXPECT_EQ(row->property("kind").toString(), "loaded");
}

// The search index of a large catalogue waits while the page ends the download (the database
// would build it ahead of the final step and the cashier list), and is built once the cashier
// list is shown, while the page stays.
TEST_F(AccountSignIn, ALargeCataloguesSearchIndexIsBuiltOnceTheEndIsShown) {
  OrganizationShape shape;
  shape.products = 2500;
  const FakeOrganization large = FakeOrganization::generate(shape);
  server.organization().priceTypes = large.priceTypes;
  server.organization().categories = large.categories;
  server.organization().products = large.products;
  prepare();
  const auto pair = server.issueTokens(1h, server.accountClaims(QStringLiteral("admin")));
  const auto choice = FirstDownloadRig::choose(Tokens{pair.refresh, pair.access}, 1);
  open(SyncDataRoute(choice.tokens, choice.organization, choice.posTerminal, choice.organizations,
                     choice.posTerminals, false));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("cashierListButton")); }, 60s));
  EXPECT_TRUE(waitUntil(
      [&] {
        return tdb.scalar(QStringLiteral(
                              "SELECT COUNT(*) FROM sqlite_master WHERE name = 'products_search'"))
                   .toInt() == 1;
      },
      60s))
      << "no search index while the page shows the cashier list";
  EXPECT_TRUE(currentNames().contains("SyncDataRoute"));
}

}  // namespace

namespace {

// Every page and sheet of the flow at the three window sizes, light and dark, with nothing cut.
class AccountSignInScreens : public AccountSignIn {
 public:
  void shots(const QString& name) {
    auto* shown = window->window();
    for (bool dark : test::shotThemes()) {
      dark ? window->app().theme()->setDarkTheme() : window->app().theme()->setLightTheme();
      for (const QSize size : test::shotSizes()) {
        shown->resize(size);
        test::waitStill(window->window());
        EXPECT_EQ(test::cutTexts(shown->contentItem()), QStringList{})
            << language.toStdString() << " " << name.toStdString() << " " << size.width();
        test::expectInReach(*shown, name);
        const QString path = screenshotDir() + QStringLiteral("/%1_%2_%3x%4_%5.png")
                                                   .arg(language, name)
                                                   .arg(size.width())
                                                   .arg(size.height())
                                                   .arg(dark ? "dark" : "light");
        const QImage image = test::grabReadable(*shown, path);
        EXPECT_TRUE(test::savePicture(image, path)) << path.toStdString();
      }
    }
    window->app().theme()->setLightTheme();
    shown->resize(1280, 800);
    test::waitStill(window->window());
  }
  QString language;
};

TEST_F(AccountSignInScreens, Screenshots) {
  for (const char* code : {"en", "ru", "uz"}) {
    language = QString::fromLatin1(code);
    fakes.secureStore->entries.clear();
    fakes.secureStore->entries.insert(QStringLiteral("language"), language);
    server.clearFaults();
    prepare();
    open(LoginFormRoute());
    shots(QStringLiteral("sign_in"));
    window->app().router()->replaceAll(SignUpFormRoute());
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("page_SignUpFormRoute")); }));
    test::waitStill(window->window());
    window->app().router()->replaceWithSignIn();
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("sessionEndedNotice")); }));
    test::waitStill(window->window());
    shots(QStringLiteral("sign_in_session_ended"));
    window->app().router()->replaceAll(LoginFormRoute());
    ASSERT_TRUE(waitUntil([&] {
      return shown(QStringLiteral("usernameField")) && !shown(QStringLiteral("sessionEndedNotice"));
    }));
    tap(QStringLiteral("signInButton"));  // both fields empty: their messages
    ASSERT_TRUE(waitUntil(
        [&] { return !item("usernameField")->property("errorText").toString().isEmpty(); }));
    shots(QStringLiteral("sign_in_errors"));

    type("usernameField", QStringLiteral("admin"));
    type("passwordField", QStringLiteral("s3cret"));
    tap(QStringLiteral("signInButton"));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("organization_2")); }));
    shots(QStringLiteral("organizations"));
    tap(QStringLiteral("organization_1"));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("terminal_13")); }));
    shots(QStringLiteral("terminals"));
    tap(QStringLiteral("terminal_12"));
    ASSERT_TRUE(waitUntil([&] { return item("startSynchronizingButton")->isEnabled(); }));
    shots(QStringLiteral("summary"));
    soldAtAnotherTerminal();

    // The products step waits, then fails. The back office words its reasons in the language
    // the till asks for.
    const QHash<QString, QString> productsDown{
        {QStringLiteral("en"), QStringLiteral("Products are down")},
        {QStringLiteral("ru"), QString::fromUtf8("Товары временно недоступны")},
        {QStringLiteral("uz"), QStringLiteral("Mahsulotlar vaqtincha mavjud emas")}};
    // Held until its picture is taken.
    std::function<void()> answerProducts;
    server.addFault(FakeEndpoint::products,
                    {.reply = FakeReply::detail(500, productsDown.value(language)),
                     .times = 1,
                     .hold = [&](std::function<void()> release) {
                       answerProducts = std::move(release);
                     }});
    tap(QStringLiteral("startSynchronizingButton"));
    ASSERT_TRUE(
        waitUntil([&] { return window->shownPopup(QStringLiteral("otherTillRecordsDialog")); }));
    shots(QStringLiteral("other_terminal_question"));
    tap(QStringLiteral("loseOtherTillRecordsButton"));
    ASSERT_TRUE(waitUntil(
        [&] {
          auto* step = window->find(QStringLiteral("step_products"));
          return step && step->property("kind").toString() == "loading";
        },
        30s));
    shots(QStringLiteral("download_progress"));
    ASSERT_TRUE(waitUntil([&] { return bool(answerProducts); }));
    answerProducts();
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("reloadButton")); }, 30s));
    EXPECT_EQ(item("reloadButton")->width(), item("progressView")->width())
        << "Reload is as wide as the steps, not the window";
    shots(QStringLiteral("download_failure"));
    tap(QStringLiteral("reloadButton"));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("cashierListButton")); }, 60s));
    test::waitStill(window->window());
    shots(QStringLiteral("download_done"));

    const auto pair = server.issueTokens(1h, server.accountClaims(QStringLiteral("admin")));
    const auto choice = FirstDownloadRig::choose(Tokens{pair.refresh, pair.access}, 1);
    window->app().router()->replaceAll(SyncDataRoute(choice.tokens, choice.organization,
                                                     choice.posTerminal, choice.organizations,
                                                     choice.posTerminals, true));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("migrationView")); }));
    EXPECT_EQ(showsTextContaining("migrationText", QStringLiteral("improvements")),
              language == "en");
    shots(QStringLiteral("migration"));
    window->app().router()->replaceAll(SyncSuccessRoute());
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("cashierListButton")); }));
    shots(QStringLiteral("cashier_list"));
  }
}

}  // namespace
