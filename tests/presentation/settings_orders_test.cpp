// The settings' orders and staff shifts sections and the organisation log-out in the real root
// view over a test database, with a synchronisation that uploads or fails on demand.
// ctest-label: ui

#include <gtest/gtest.h>

#include <QAccessible>

#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "application/cashier_order_history/cashier_order_history_bloc.h"
#include "application/local_auth/local_auth_bloc.h"
#include "domain/core/network_exception.h"
#include "domain/orders/i_orders_local_repository.h"
#include "core/l10n/formatting.h"
#include "core/l10n/message_lookup.h"
#include "core/storage/storage_helper.h"
#include "generated/messages.h"
#include "infrastructure/datasources/app_database.h"
#include "infrastructure/staff/staff_repository.h"
#include "domain/sync/sync_backlog.h"
#include "presentation/core/sync_backlog_view.h"
#include "presentation/orders_list/orders_history_view.h"
#include "presentation/settings/logout/organization_logout.h"
#include "presentation/settings/settings_section_index.h"
#include "presentation/settings/staff_shifts/staff_shifts_view.h"
#include "presentation/widgets/notification_queue.h"
#include "support/accessibility_audit.h"
#include "support/async.h"
#include "support/cut_texts.h"
#include "support/qt_gtest_printers.h"
#include "support/screenshots.h"
#include "support/written_forms.h"
#include "support/still.h"
#include "support/settings_screen.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

namespace {

class SettingsOrders : public test::SettingsScreen {
 public:
  // The settings of an administrator (Ann Lee, 7) with a cashier Bob Stone (8) and their sales.
  void open(QSize size = {1280, 800}) {
    fakes.sync = [this](qint64) -> QCoro::Task<std::optional<NetworkFailure>> {
      ++syncRuns;
      if (failSync) co_return NetworkFailure(CustomMessageException("Server error 500"));
      if (unanswered) co_return *unanswered;
      // The back office takes everything that is waiting.
      co_await db()->run([](db::Connection& c) {
        // An order waits for its customer while the server refuses the customer.
        c.execute(QStringLiteral(
            "UPDATE orders SET external_id = 5000 + rowid WHERE external_id IS NULL AND "
            "invalidated = 0 AND (client_id IS NULL OR client_id NOT IN "
            "(SELECT id FROM clients WHERE refusal_reason IS NOT NULL)) AND EXISTS "
            "(SELECT 1 FROM orders_products l WHERE l.order_id = orders.id)"));
        // What the upload can send: a shift with its start, of a cashier the server knows.
        c.execute(QStringLiteral(
            "UPDATE sessions SET synced = 1 WHERE start_session_time IS NOT NULL AND "
            "refusal_reason IS NULL AND staff_id IN (SELECT id FROM staff_members WHERE "
            "cashier_external_id IS NOT NULL)"));
      });
      co_return std::nullopt;
    };
    startTerminal();
    await(db()->run([](db::Connection& c) {
      c.execute(
          QStringLiteral("UPDATE staff_members SET password = '1234', is_admin = 1, "
                         "cashier_external_id = 900"));
      c.execute(
          QStringLiteral("INSERT INTO users (id, username, first_name, last_name) "
                         "VALUES (8, 'bob', 'Bob', 'Stone')"));
      c.execute(
          QStringLiteral("INSERT INTO staff_members (id, user_id, password, is_admin, "
                         "cashier_external_id) VALUES (8, 8, '4321', 0, 901)"));
      const qint64 now = QDateTime::currentSecsSinceEpoch();
      int cart = 100;
      const auto sale = [&](const QString& id, qint64 staff, double total, qint64 ago,
                            QVariant externalId) {
        c.execute(QStringLiteral("INSERT INTO orders (id, cart_id, staff_id, total_price, "
                                 "total_price_without_discount, date, external_id) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {id, ++cart, staff, total, total, now - ago, externalId});
        c.execute(QStringLiteral("INSERT INTO orders_products (cart_id, product_id, product_price, "
                                 "product_name, quantity, order_id, date) "
                                 "VALUES (?, 1, ?, 'Tea', 1, ?, ?)"),
                  {cart, total, id, now - ago});
      };
      sale(QStringLiteral("aa11-0001"), 7, 1500, 3600, 401);
      sale(QStringLiteral("bb22-0002"), 8, 2500, 1800, 402);
      sale(QStringLiteral("cc33-0003"), 8, 3500, 900, QVariant());
      c.execute(QStringLiteral("INSERT INTO sessions (id, staff_id, start_session_time, "
                               "end_session_time, synced) VALUES ('s-bob', 8, ?, ?, 0)"),
                {now - 7200, now - 60});
    }));
    ASSERT_NO_FATAL_FAILURE(loadUnlocked(size));
    // As at the till: the start-up decision has replaced the splash page, which would
    // otherwise follow the session's end from beneath.
    window->app().router()->replaceAll(SettingsRoute());
    ASSERT_TRUE(waitUntil([&] {
      auto* page = window->find(QStringLiteral("page_SettingsRoute"));
      return page && window->app().terminalWatcherBloc()->hasStaff() && settled(page);
    }));
  }

  // The page popped has gone and the settings are in place again.
  bool backOnSettings(const QString& popped) {
    return waitUntil([&] {
      auto* settings = window->find(QStringLiteral("page_SettingsRoute"));
      return !window->find(popped) && settings && settled(settings);
    });
  }

  std::shared_ptr<AppDatabase> db() { return appInjector().get<AppDatabase>(); }
  qint64 count(const QString& sql) {
    return await(
        db()->run([sql](db::Connection& c) { return c.selectOne(sql)->first().toLongLong(); }));
  }
  OrdersHistoryView* orders() {
    auto* screen = shownItem(QStringLiteral("ordersListScreen"));
    return screen ? screen->property("view").value<OrdersHistoryView*>() : nullptr;
  }
  OrganizationLogout* logout() {
    auto* page = window->find(QStringLiteral("logOutOrganizationPage"));
    return page ? page->property("logout").value<OrganizationLogout*>() : nullptr;
  }
  // The dialog's buttons, pressed where they are; hidden ones of the same name are left alone.
  void press(const QString& name) {
    ASSERT_TRUE(waitUntil([&] { return shownItem(name) != nullptr; })) << name.toStdString();
    window->click(shownItem(name));
  }
  QString topRoute() {
    auto* top = window->app().router()->root()->top();
    return top ? top->property("name").toString() : QString();
  }

  // The ids of the records the log-out would lose, as the dialog holds them.
  QStringList losses() {
    QStringList ids;
    for (const auto& lost : logout()->losses()) ids << lost.toMap().value("id").toString();
    return ids;
  }
  // Pressing the log-out over records the back office does not have only asks: the question
  // names each of them, and keeping them wipes nothing.
  void askedAndKept(const QStringList& named) {
    press(QStringLiteral("logOutOrganizationButton"));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("loseRecordsDialogBody")); }));
    EXPECT_TRUE(window->showsText(S::current().loseRecordsBody(int(named.size()))));
    for (const auto& id : named)
      EXPECT_TRUE(waitUntil([&] { return shown(QStringLiteral("lostRecord_") + id); }))
          << id.toStdString();
    const qint64 orders = count(QStringLiteral("SELECT count(*) FROM orders"));
    press(QStringLiteral("keepRecordsButton"));
    // Closed, not only faded out: until then its scrim takes the next tap.
    ASSERT_TRUE(waitUntil([&] {
      auto* body = window->find(QStringLiteral("loseRecordsDialogBody"));
      return !body || !body->parentItem() || !body->parentItem()->isVisible();
    }));
    ASSERT_TRUE(test::waitIdle());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM orders")), orders);
    EXPECT_TRUE(shown(QStringLiteral("logOutOrganizationPage")));
  }

  // A refused record through the log-out dialog: named before the press, and after a
  // successful synchronisation, when the log-out opens only to the question that names what it
  // would lose; a resend the server refuses too changes nothing; once one is taken the log-out
  // opens without a question, the list gone and every order up.
  void walkTheRefusalToTheLogOut(const std::function<bool()>& refusedShown, const QString& list,
                                 const QStringList& lost, const int& resends,
                                 std::optional<NetworkFailure>& resendFailure,
                                 qint64 ordersHeld = 1) {
    const auto settled = [&] {
      return waitUntil([&] { return !logout()->syncing(); }) && test::waitIdle();
    };
    click(QStringLiteral("logoutOrganizationTile"));
    ASSERT_TRUE(waitUntil([&] { return logout() != nullptr; }));
    EXPECT_TRUE(waitUntil(refusedShown)) << "named before the press";

    press(QStringLiteral("syncAllMyDataButton"));
    ASSERT_TRUE(waitUntil([&] { return logout()->syncRequested() && syncRuns >= 1; }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(logout()->canLogOut()) << "nothing else could be sent";
    EXPECT_EQ(logout()->message(), S::current().logOutWouldLoseRecords(int(lost.size())));
    EXPECT_EQ(losses(), lost);
    EXPECT_TRUE(refusedShown());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM orders WHERE external_id IS NULL")),
              ordersHeld);
    ASSERT_NO_FATAL_FAILURE(askedAndKept(lost));

    press(QStringLiteral("sendAgainButton"));
    ASSERT_TRUE(waitUntil([&] { return resends == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(losses(), lost);
    EXPECT_TRUE(refusedShown());

    resendFailure.reset();
    press(QStringLiteral("sendAgainButton"));
    ASSERT_TRUE(waitUntil([&] { return logout()->canLogOut() && losses().isEmpty(); }, 20s));
    EXPECT_EQ(logout()->message(), S::current().allDataSynchronizedSuccessfully());
    EXPECT_FALSE(shown(list));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM orders WHERE external_id IS NULL")), 0);
  }

  // A resend the server refuses while `failure` is set, and otherwise takes: `taken` is what
  // that writes of the record (each statement given its id). Counted in `resends`.
  test::Resender resender(int& resends, std::optional<NetworkFailure>& failure, QStringList taken) {
    return [this, &resends, &failure,
            taken](QString id) -> QCoro::Task<std::optional<NetworkFailure>> {
      ++resends;
      if (failure) co_return failure;
      co_await db()->run([id, taken](db::Connection& c) {
        for (const auto& sql : taken) c.execute(sql, {id});
      });
      co_return std::nullopt;
    };
  }

  int syncRuns = 0;
  bool failSync = false;
  // No connection reaches the back office.
  // How a pass that reached no back office failed.
  std::optional<NetworkFailure> unanswered;
};

TEST_F(SettingsOrders, AdminReviewsOrdersFiltersSearchesAndFollowsAShift) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(1);
  open();
  ASSERT_TRUE(waitUntil([&] { return orders() && orders()->view() == "list"; }));
  EXPECT_EQ(orders()->shownCount(), 3);
  EXPECT_EQ(orders()->filterValue(), "all");
  EXPECT_TRUE(shown(QStringLiteral("cashierFilter")));
  EXPECT_FALSE(shown(QStringLiteral("ordersPagination"))) << "three orders fit one page";
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "") << "the orders";

  orders()->chooseFilter(QStringLiteral("8"));
  ASSERT_TRUE(
      waitUntil([&] { return orders()->selectedStaffId() == 8 && !orders()->isLoading(); }));
  ASSERT_TRUE(waitUntil([&] { return orders()->shownCount() == 2; }));
  EXPECT_EQ(orders()->filterValue(), "8");
  // A screen reader reads out the cashier chosen, as the filter shows it.
  QAccessible::setActive(true);
  QQuickItem* filter = shownItem(QStringLiteral("cashierFilter"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(filter)->text(QAccessible::Name),
            filter->property("displayText").toString());
  EXPECT_NE(filter->property("displayText").toString(), "All orders");
  // Its entries made again in another language, it still shows the cashier chosen.
  const QString chosen = filter->property("displayText").toString();
  const int chosenIndex = filter->property("currentIndex").toInt();
  for (const char* language : {"ru", "en"}) {
    window->app().theme()->changeLanguage(QString::fromLatin1(language));
    ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == language; }));
    EXPECT_EQ(filter->property("displayText").toString(), chosen) << language;
    EXPECT_EQ(filter->property("currentIndex").toInt(), chosenIndex) << language;
    EXPECT_EQ(QAccessible::queryAccessibleInterface(filter)->text(QAccessible::Name), chosen)
        << language;
  }

  // The search matches what the rows show; a field name of the stored row matches nothing.
  click(QStringLiteral("ordersSearch"));
  shownItem(QStringLiteral("ordersSearch"))->forceActiveFocus();
  typeText(QStringLiteral("0003"));
  ASSERT_TRUE(waitUntil([&] { return orders()->query() == "0003"; }))
      << orders()->query().toStdString();
  ASSERT_TRUE(waitUntil([&] { return orders()->shownCount() == 1; }));
  EXPECT_TRUE(waitUntil([&] { return shown(QStringLiteral("order_0003")); }));
  QTest::keySequence(window->window(), QKeySequence::SelectAll);
  typeText(QStringLiteral("total"));
  ASSERT_TRUE(waitUntil([&] { return orders()->view() == "noResults"; }));
  click(QStringLiteral("ordersClearSearch"));
  ASSERT_TRUE(waitUntil([&] { return orders()->shownCount() == 2; }));

  // A row opens its receipt.
  click(QStringLiteral("order_0002"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("closeButton")); }));
  auto* receipt = shownItem(QStringLiteral("ordersListScreen"))
                      ->findChild<QObject*>(QStringLiteral("orderListChequeDialog"));
  ASSERT_NE(receipt, nullptr);
  QMetaObject::invokeMethod(receipt, "close");
  ASSERT_TRUE(waitUntil([&] { return !receipt->property("visible").toBool(); }));
  // And from the keyboard: Tab from the search reaches the rows, Space opens one.
  shownItem(QStringLiteral("ordersSearch"))->forceActiveFocus();
  QQuickItem* row = shownItem(QStringLiteral("order_0003"));
  ASSERT_NE(row, nullptr);
  for (int i = 0; i < 10 && !row->hasActiveFocus(); ++i)
    QTest::keyClick(window->window(), Qt::Key_Tab);
  ASSERT_TRUE(row->hasActiveFocus()) << "no Tab reaches the orders";
  QTest::keyClick(window->window(), Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return receipt->property("visible").toBool(); }));
  QTest::keyClick(window->window(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return !receipt->property("visible").toBool(); }));
  EXPECT_TRUE(waitUntil([&] { return row->hasActiveFocus(); })) << "the keys are back on the row";

  // Staff shifts: Bob's shift hands Bob (by id) to the orders section.
  SettingsSectionIndex::instance().setSelectedSectionIndex(6);
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("shift_s-bob")); }));
  EXPECT_TRUE(window->showsText(QStringLiteral("1 Shift")));
  // The shift's sum and length as the other screens write money and durations.
  EXPECT_TRUE(window->showsText(QStringLiteral("6,000")));
  EXPECT_TRUE(window->showsText(QStringLiteral("1h, 59min")));
  auto* shifts =
      shownItem(QStringLiteral("staffShiftsSection"))->property("view").value<StaffShiftsView*>();
  ASSERT_TRUE(waitUntil([&] { return shifts->staffStatus() == "ready"; }));
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "") << "the shifts";
  click(QStringLiteral("shiftOrdersButton"));
  ASSERT_TRUE(
      waitUntil([&] { return SettingsSectionIndex::instance().selectedSectionIndex() == 1; }));
  ASSERT_TRUE(waitUntil(
      [&] { return orders() && orders()->selectedStaffId() == 8 && orders()->shownCount() == 2; }));
  EXPECT_EQ(orders()->filterValue(), "8");

  // A shift whose staff row came after the section read its staff list is matched by name.
  orders()->chooseFilter(QStringLiteral("all"));
  ASSERT_TRUE(waitUntil([&] { return orders()->selectedStaffId() < 0 && !orders()->isLoading(); }));
  SettingsSectionIndex::instance().setSelectedSectionIndex(6);
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("shift_s-bob")); }));
  shifts =
      shownItem(QStringLiteral("staffShiftsSection"))->property("view").value<StaffShiftsView*>();
  ASSERT_TRUE(waitUntil([&] { return shifts->staffStatus() == "ready"; }));
  await(db()->run([](db::Connection& c) {
    c.execute(
        QStringLiteral("INSERT INTO staff_members (id, user_id, password, is_admin) "
                       "VALUES (9, 8, '', 0)"));
    c.execute(QStringLiteral("INSERT INTO sessions (id, staff_id, start_session_time, synced) "
                             "VALUES ('s-bob2', 9, ?, 0)"),
              {QDateTime::currentSecsSinceEpoch() - 30});
  }));
  shifts->refresh();
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("shift_s-bob2")); }));
  // An open shift is marked active as plain text, in the screen's language.
  EXPECT_TRUE(window->showsText(QStringLiteral("\u2013 Active")));
  await(window->app().theme()->changeLang(QStringLiteral("ru")));
  EXPECT_TRUE(waitUntil([&] { return window->showsText(QStringLiteral("\u2013 Активный")); }));
  await(window->app().theme()->changeLang(QStringLiteral("en")));
  auto* button = shownItem(QStringLiteral("shift_s-bob2"))
                     ->findChild<QQuickItem*>(QStringLiteral("shiftOrdersButton"));
  ASSERT_NE(button, nullptr);
  window->click(button);
  ASSERT_TRUE(
      waitUntil([&] { return SettingsSectionIndex::instance().selectedSectionIndex() == 1; }));
  ASSERT_TRUE(waitUntil([&] { return orders() && !orders()->isLoading(); }));
  EXPECT_TRUE(waitUntil([&] { return orders()->selectedStaffId() == 8; }))
      << orders()->selectedStaffId();
}

// The open list follows its orders as they change: a refusal by the back office, an upload of
// the order sent again, a refund; in the settings' section and on the stand-alone page alike.
TEST_F(SettingsOrders, TheOpenOrderListFollowsRefusalsUploadsAndRefunds) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(1);
  open();
  const auto badge = [&](const char* row, const char* name) {
    auto* tile = shownItem(QString::fromLatin1(row));
    auto* part = tile ? tile->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    return part && part->isVisible();
  };
  const auto externalId = [&](const char* row) {
    auto* tile = shownItem(QString::fromLatin1(row));
    auto* part = tile ? tile->findChild<QQuickItem*>(QStringLiteral("externalId")) : nullptr;
    return part ? part->property("text").toString() : QString();
  };
  const auto write = [&](const char* sql) {
    await(db()->run([sql](db::Connection& c) { c.execute(QString::fromLatin1(sql)); }));
  };
  for (const bool page : {false, true}) {
    SCOPED_TRACE(page ? "the orders page" : "the settings");
    if (page) {
      write("UPDATE orders SET invalidated = 0, external_id = NULL, is_refunded = 0 "
            "WHERE id IN ('bb22-0002', 'cc33-0003')");
      window->app().router()->pushNamed(QStringLiteral("OrdersListRoute2"));
      ASSERT_TRUE(waitUntil([&] { return settled(window->find(QStringLiteral("ordersListPage2"))); }));
    }
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("order_0003")); }));
    EXPECT_FALSE(badge("order_0003", "invalidBadge"));

    write("UPDATE orders SET invalidated = 1 WHERE id = 'cc33-0003'");
    EXPECT_TRUE(waitUntil([&] { return badge("order_0003", "invalidBadge"); })) << "refused";
    write("UPDATE orders SET invalidated = 0, external_id = 5003 WHERE id = 'cc33-0003'");
    EXPECT_TRUE(waitUntil([&] {
      return !badge("order_0003", "invalidBadge") && externalId("order_0003") == "5003";
    })) << "sent again and taken";
    EXPECT_FALSE(badge("order_0002", "cancelledBadge"));
    await(appInjector().get<IOrdersLocalRepository>()->refundOrder(QStringLiteral("bb22-0002")));
    EXPECT_TRUE(waitUntil([&] { return badge("order_0002", "cancelledBadge"); })) << "refunded";
  }
}

// The staff list, which can be made to fail; the rest of the staff store as it is.
class FailingStaffList : public StaffRepository {
 public:
  using StaffRepository::StaffRepository;
  QCoro::Task<QList<StaffUser>> getStaffMembers() override {
    if (fail) throw LocalFailureException(QStringLiteral("database disk image is malformed"));
    co_return co_await StaffRepository::getStaffMembers();
  }
  bool fail = false;
};

// A list that cannot be read says so in the language shown, the database's words after it; a
// shift whose staff list failed says "Error" in that language too.
TEST_F(SettingsOrders, AFailedReadIsASentenceOfTheLanguageShown) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(1);
  open();
  ASSERT_TRUE(waitUntil([&] { return orders() && orders()->view() == "list"; }));
  await(window->app().theme()->changeLang(QStringLiteral("ru")));
  const auto refused = [&] {
    await(db()->run([](db::Connection& c) {
      c.execute(QStringLiteral("ALTER TABLE orders RENAME TO orders_away"));
    }));
  };
  const auto restored = [&] {
    await(db()->run([](db::Connection& c) {
      c.execute(QStringLiteral("ALTER TABLE orders_away RENAME TO orders"));
    }));
  };
  const QString expected = S::current().ordersNotRead(QStringLiteral("no such table: orders"));
  EXPECT_TRUE(expected.startsWith(QString::fromUtf8("Не удалось загрузить заказы"))) << expected.toStdString();
  refused();
  orders()->chooseFilter(QStringLiteral("8"));
  ASSERT_TRUE(waitUntil([&] { return orders()->view() == "failed"; }));
  EXPECT_TRUE(waitUntil([&] {
    auto* error = shownItem(QStringLiteral("ordersError"));
    return error && error->property("text").toString().startsWith(expected.left(30)) &&
           error->property("text").toString().contains(QStringLiteral("no such table"));
  }));
  window->app().router()->pushNamed(QStringLiteral("OrdersListRoute2"));
  ASSERT_TRUE(waitUntil([&] { return settled(window->find(QStringLiteral("ordersListPage2"))); }));
  EXPECT_TRUE(waitUntil([&] {
    auto* error = shownItem(QStringLiteral("ordersError"));
    return error && error->property("text").toString().startsWith(expected.left(30));
  }));
  window->app().router()->pop();
  ASSERT_TRUE(backOnSettings(QStringLiteral("ordersListPage2")));
  restored();

  auto staff = std::make_shared<FailingStaffList>(db());
  staff->fail = true;
  appInjector().registerSingleton<IStaffLocalRepository>(staff);
  SettingsSectionIndex::instance().setSelectedSectionIndex(6);
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("shift_s-bob")); }));
  auto* shifts =
      shownItem(QStringLiteral("staffShiftsSection"))->property("view").value<StaffShiftsView*>();
  ASSERT_TRUE(waitUntil([&] { return shifts->staffStatus() == "failed"; }));
  EXPECT_TRUE(waitUntil([&] { return window->showsText(S::current().error()); }));
  EXPECT_FALSE(window->showsText(QStringLiteral("Error")));
}

// The stand-alone orders page: a tap on the entry already selected reads nothing again, so the
// page shown stays; another entry starts at its first page.
TEST_F(SettingsOrders, TheOrdersPageIgnoresATapOnItsSelectedEntry) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open();
  await(db()->run([](db::Connection& c) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < 60; ++i)
      c.execute(
          QStringLiteral("INSERT INTO orders (id, cart_id, staff_id, total_price, "
                         "total_price_without_discount, date) VALUES (?, ?, 7, 100, 100, ?)"),
          {QStringLiteral("dd44-%1").arg(i, 4, 10, QLatin1Char('0')), 500 + i, now - 5000 - i});
  }));
  window->app().router()->pushNamed(QStringLiteral("OrdersListRoute2"));
  OrdersHistoryView* view = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    auto* page = shownItem(QStringLiteral("ordersListPage2"));
    view = page ? page->property("view").value<OrdersHistoryView*>() : nullptr;
    return view && view->allOrdersLoaded() && view->totalCount() == 63 && !view->isLoading();
  }));
  // Slid in: clicks go where the entries end up.
  ASSERT_TRUE(waitUntil([&] { return settled(window->find(QStringLiteral("ordersListPage2"))); }));
  struct Case {
    const char* entry;
    qint64 staffId;  // -1: all orders
  };
  for (const Case& k : {Case{"allOrdersEntry", -1}, Case{"staffEntry_7", 7}}) {
    SCOPED_TRACE(k.entry);
    if (view->selectedStaffId() != k.staffId) {
      click(QString::fromLatin1(k.entry));
      ASSERT_TRUE(waitUntil([&] {
        return view->selectedStaffId() == k.staffId && view->currentPage() == 0 &&
               !view->isLoading() && view->totalCount() > 50;
      }));
    }
    view->goToPage(1);
    ASSERT_TRUE(waitUntil([&] { return view->currentPage() == 1 && !view->isLoading(); }));
    QSignalSpy reads(view, &OrdersHistoryView::changed);
    click(QString::fromLatin1(k.entry));
    ASSERT_TRUE(test::waitIdle());
    EXPECT_EQ(reads.count(), 0);
    EXPECT_EQ(view->currentPage(), 1);
  }
}

// The sessions page writes a shift's start in the language's own date form with the time on the
// 24-hour clock, and its length in the language's own units; a length it cannot know (no start)
// is a dash. The window's size alone decides its form: the same in every language.
TEST_F(SettingsOrders, SessionTimesFollowTheLanguageAndTheFormTheWindow) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open();
  // An older shift, as long as Bob's, of a staff member the till no longer knows (a database
  // of an earlier version could hold one); one without its start; Ann's, still open.
  await(db()->run([](db::Connection& c) {
    const qint64 start = QDateTime::currentSecsSinceEpoch() - 20000;
    c.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    c.execute(QStringLiteral("INSERT INTO sessions (id, staff_id, start_session_time, "
                             "end_session_time, synced) VALUES ('s-nobody', 99, ?, ?, 0)"),
              {start, start + 7140});
    c.execute(QStringLiteral("INSERT INTO sessions (id, staff_id, end_session_time, synced) "
                             "VALUES ('s-nostart', 7, ?, 0)"),
              {start});
    c.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    c.execute(QStringLiteral("INSERT INTO sessions (id, staff_id, start_session_time, synced) "
                             "VALUES ('s-ann-open', 7, ?, 0)"),
              {QDateTime::currentSecsSinceEpoch() - 30});
  }));
  window->app().router()->pushNamed(QStringLiteral("SessionsRoute"));
  const auto cell = [&](const char* name) {
    auto* item = shownItem(QString::fromLatin1(name));
    return item ? item->property("text").toString() : QString();
  };
  const auto shown = [&](const char* name) {
    QList<QQuickItem*> items;
    for (QQuickItem* item : test::allItems(window->window()))
      if (item->objectName() == QLatin1String(name) && item->isVisible()) items << item;
    return items;
  };
  const auto shownTexts = [&](const char* name) {
    QStringList texts;
    for (QQuickItem* item : shown(name)) texts << item->property("text").toString();
    return texts;
  };
  const struct {
    const char* language;
    const char* form;
    const char* duration;
    const char* unknown;
  } cases[] = {
      {"en", R"(^[A-Z][a-z]{2} \d{1,2}, \d{4} \d{2}:\d{2}$)", "1h, 59min", "Unknown"},
      {"ru", R"(^\d{1,2} \S+ \d{4} г\. \d{2}:\d{2}$)", "1 ч, 59 мин", "Неизвестно"},
      {"uz", R"(^\d{1,2}-\S+, \d{4} \d{2}:\d{2}$)", "1 soat, 59 daq", "Noma\u2019lum"},
  };
  const QList<QSize> sizes{QSize(1280, 800), QSize(1200, 800), QSize(1199, 800), QSize(800, 1280),
                           QSize(400, 800)};
  // By size: the form each language gave, to be the same in all three.
  QMap<int, QStringList> forms;
  for (const auto& c : cases) {
    await(window->app().theme()->changeLang(QString::fromLatin1(c.language)));
    const QRegularExpression form(QString::fromUtf8(c.form));
    EXPECT_TRUE(waitUntil([&] { return form.match(cell("sessionStart")).hasMatch(); }))
        << c.language << ": " << cell("sessionStart").toStdString();
    EXPECT_TRUE(waitUntil([&] { return shownTexts("sessionDuration").contains(QString::fromUtf8(c.duration)); }))
        << c.language << ": " << shownTexts("sessionDuration").join(" | ").toStdString();
    EXPECT_EQ(shownTexts("sessionDuration").filter(QRegularExpression("^—$")).size(), 1)
        << c.language << ": " << shownTexts("sessionDuration").join(" | ").toStdString();
    // A cashier the till has no name for is named in the screen's language.
    EXPECT_TRUE(waitUntil([&] { return window->showsText(QString::fromUtf8(c.unknown)); }))
        << c.language;
    for (int i = 0; i < sizes.size(); ++i) {
      const QSize size = sizes[i];
      SCOPED_TRACE(std::string(c.language) + " " + std::to_string(size.width()));
      test::resizeForShot(*window->window(), size);
      auto* page = shownItem(QStringLiteral("sessionsPage"));
      ASSERT_TRUE(page);
      const bool cards = page->property("cards").toBool();
      const bool sidebar = page->property("sidebar").toBool();
      auto* list = shownItem(cards ? QStringLiteral("sessionCards") : QStringLiteral("sessionsTable"));
      ASSERT_TRUE(list);
      // Every shift shows its end, or that it goes on, in either form.
      const qsizetype rows = shown(cards ? "sessionCard" : "sessionRow").size();
      const qsizetype ends = shown("sessionEnd").size();
      const qsizetype ongoing = shown("sessionOngoing").size();
      forms[i] << QStringLiteral("sidebar %1, %2, %3 close button")
                      .arg(sidebar)
                      .arg(cards ? "cards" : "table")
                      .arg(shown("closePageButton").size());
      EXPECT_EQ(sidebar, size.width() >= 1200);
      EXPECT_EQ(cards, size.width() < 1200);
      EXPECT_GE(rows, 3);
      EXPECT_EQ(ends + ongoing, rows);
      EXPECT_EQ(ongoing, 1);
      // Every column is read whole without pushing anything sideways: nothing cut short
      // ("Не синхрон…") nor cut at an edge, and a date on at most two lines, above its time.
      EXPECT_EQ(test::textsCutAtTheEdge(list), QStringList{});
      EXPECT_EQ(test::cutTexts(list), QStringList{});
      EXPECT_EQ(test::badlyWritten(*window->window()), QStringList{});
      auto* start = shownItem(QStringLiteral("sessionStart"));
      ASSERT_TRUE(start);
      EXPECT_LE(start->property("lineCount").toInt(), 2) << start->property("text").toString().toStdString();
    }
    test::resizeForShot(*window->window(), QSize(1280, 800));
  }
  for (int i = 0; i < sizes.size(); ++i) {
    const QStringList& gave = forms[i];
    EXPECT_TRUE(gave.size() == 3 && gave.count(gave.first()) == 3)
        << sizes[i].width() << "x" << sizes[i].height() << ": en, ru and uz gave\n  "
        << gave.join("\n  ").toStdString();
  }
}

TEST_F(SettingsOrders, LogOutUploadsFirstStopsOnFailuresAndWipesOnlyAfterwards) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open();
  click(QStringLiteral("logoutOrganizationTile"));
  ASSERT_TRUE(waitUntil([&] { return logout() != nullptr; }));
  EXPECT_FALSE(logout()->canLogOut());
  EXPECT_FALSE(logout()->cancelResult()) << "nothing happened yet";
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "") << "the log-out";

  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM orders WHERE external_id IS NULL")), 1);

  // The run uploads the waiting sale and the shift: log-out is allowed, and Cancel would now
  // lead to the cashier login.
  press(QStringLiteral("syncAllMyDataButton"));
  ASSERT_TRUE(waitUntil([&] { return logout() && logout()->canLogOut(); }, 20s));
  EXPECT_TRUE(logout()->cancelResult());
  EXPECT_FALSE(fakes.secureStore->entries.contains(QStringLiteral("sessionUserId")));
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM orders WHERE external_id IS NULL")), 0);

  // Emptying the database fails: the settings stay, and so does every row; the theme and the
  // periodic synchronisation are as they were.
  window->app().theme()->setDarkTheme();
  const auto syncMinutes = window->app().syncBloc()->timerMinutes();
  ASSERT_TRUE(syncMinutes.has_value());
  await(db()->run([](db::Connection& c) { c.execute(QStringLiteral("PRAGMA query_only = ON")); }));
  press(QStringLiteral("logOutOrganizationButton"));
  ASSERT_TRUE(
      waitUntil([&] { return logout() && !logout()->busy() && logout()->messageIsError(); }));
  EXPECT_TRUE(fakes.secureStore->entries.contains(QStringLiteral("selectedPosTerminalId")));
  await(db()->run([](db::Connection& c) { c.execute(QStringLiteral("PRAGMA query_only = OFF")); }));
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM orders")), 3);
  EXPECT_TRUE(window->app().theme()->isDarkTheme());
  EXPECT_TRUE(waitUntil([&] { return window->app().syncBloc()->timerMinutes() == syncMinutes; }));

  // Synchronised again, then wiped: the sign-in page over an empty terminal, light theme; the
  // installation's own configuration stays.
  const QHash<QString, QString> installation{{"databasePassphrase", "orchid-lantern-93"},
                                             {"timeServer", "ntp.shop.example"},
                                             {"crashReportEndpoint", ""}};
  for (auto it = installation.begin(); it != installation.end(); ++it)
    await(appInjector().get<StorageHelper>()->setString(it.key(), it.value()));
  press(QStringLiteral("syncAllMyDataButton"));
  ASSERT_TRUE(waitUntil([&] { return logout() && logout()->canLogOut(); }, 20s));
  press(QStringLiteral("logOutOrganizationButton"));
  ASSERT_TRUE(waitUntil([&] { return topRoute() == "LoginFormRoute"; }, 20s));
  EXPECT_EQ(window->app().router()->root()->entries().size(), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM orders")), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM staff_members")), 0);
  EXPECT_FALSE(fakes.secureStore->entries.contains(QStringLiteral("selectedPosTerminalId")));
  for (auto it = installation.begin(); it != installation.end(); ++it)
    EXPECT_EQ(fakes.secureStore->entries.value(it.key()), it.value()) << it.key().toStdString();
  EXPECT_FALSE(window->app().theme()->isDarkTheme());
  EXPECT_FALSE(window->app().syncBloc()->timerMinutes().has_value());
}

// An order the server refused is on neither side until it is sent again, hidden from the cart
// panel or not: the log-out names it before and after a successful synchronisation and stays
// shut, a resend the server refuses too changes nothing, and one it takes opens the log-out.
TEST_F(SettingsOrders, ARefusedOrderHoldsTheLogOutBackUntilTheServerTakesItsResend) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open();
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  await(db()->run([now](db::Connection& c) {
    c.execute(QStringLiteral("INSERT INTO orders (id, cart_id, staff_id, total_price, "
                             "total_price_without_discount, date, invalidated, is_hidden) "
                             "VALUES ('dd44-0004', 200, 7, 4500, 4500, ?, 1, 1)"),
              {now - 300});
    c.execute(QStringLiteral("INSERT INTO orders_products (cart_id, product_id, product_price, "
                             "product_name, quantity, order_id, date) "
                             "VALUES (200, 1, 4500, 'Tea', 1, 'dd44-0004', ?)"),
              {now - 300});
  }));
  std::optional<NetworkFailure> resendFailure =
      NetworkFailure(CustomMessageException(QStringLiteral("Product 1 is not sold")));
  int resends = 0;
  fakes.resendOrder = resender(resends, resendFailure,
                               {QStringLiteral("UPDATE orders SET external_id = 7000, invalidated "
                                               "= 0, is_hidden = 0 WHERE id = ?")});
  const auto refusedShown = [&] {
    return shown(QStringLiteral("refusedOrder_0004")) &&
           window->showsText(S::current().refusedOrdersHoldLogOut());
  };
  ASSERT_NO_FATAL_FAILURE(walkTheRefusalToTheLogOut(refusedShown, QStringLiteral("refusedOrders"),
                                                    {QStringLiteral("dd44-0004")}, resends,
                                                    resendFailure));
  press(QStringLiteral("logOutOrganizationButton"));
  ASSERT_TRUE(waitUntil([&] { return topRoute() == "LoginFormRoute"; }, 20s));
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM orders")), 0);
}

// A customer the server refused holds its money and its orders back: the log-out names it
// with the server's words and what waits for it, before and after a successful
// synchronisation, and stays shut; a resend the server refuses too changes nothing, and once
// one is taken the orders that waited go up and the log-out opens.
TEST_F(SettingsOrders, ARefusedCustomerHoldsTheLogOutBackWithItsOrdersUntilTheServerTakesIt) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open();
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  await(db()->run([now](db::Connection& c) {
    c.execute(QStringLiteral(
        "INSERT INTO clients (id, external_id, first_name, last_name, created_at, updated_at, "
        "synced, refusal_reason, qr_code_id) VALUES ('c-9', 0, 'Dilnoza', 'Karimova', 0, 0, 0, "
        "'Phone number is taken', 'q-9')"));
    c.execute(QStringLiteral("INSERT INTO client_transactions (id, client_id, staff_id, amount, "
                             "created_at, synced) VALUES ('t-1', 'c-9', 7, 10000, ?, 0)"),
              {now - 400});
    c.execute(QStringLiteral("INSERT INTO orders (id, cart_id, staff_id, total_price, "
                             "total_price_without_discount, date, client_id) "
                             "VALUES ('ee55-0005', 300, 7, 4500, 4500, ?, 'c-9')"),
              {now - 300});
    c.execute(QStringLiteral("INSERT INTO orders_products (cart_id, product_id, product_price, "
                             "product_name, quantity, order_id, date) "
                             "VALUES (300, 1, 4500, 'Tea', 1, 'ee55-0005', ?)"),
              {now - 300});
  }));
  std::optional<NetworkFailure> resendFailure =
      NetworkFailure(CustomMessageException(QStringLiteral("Phone number is taken")));
  int resends = 0;
  fakes.resendClient = resender(
      resends, resendFailure,
      {QStringLiteral("UPDATE clients SET external_id = 77, synced = 1, refusal_reason = NULL "
                      "WHERE id = ?"),
       QStringLiteral("UPDATE client_transactions SET synced = 1 WHERE client_id = ?")});
  const auto refusedShown = [&] {
    return shown(QStringLiteral("refusedClient_c-9")) &&
           window->showsText(S::current().refusedClientsHoldLogOut()) &&
           window->showsText(QStringLiteral("Dilnoza Karimova")) &&
           window->showsText(S::current().heldOrders(1)) &&
           window->showsText(S::current().unsentMoney(formatMoney(10000))) &&
           window->showsText(S::current().serverSaid(QStringLiteral("Phone number is taken")));
  };
  ASSERT_NO_FATAL_FAILURE(walkTheRefusalToTheLogOut(
      refusedShown, QStringLiteral("refusedClients"),
      {QStringLiteral("c-9"), QStringLiteral("ee55-0005")}, resends, resendFailure));
}

// What the log-out empties is gone from every screen: each holder that read the settings or the
// organisation's rows forgets them, and the next edit stores nothing of the organisation before.
// The language chosen stays: the sign-in speaks it.
TEST_F(SettingsOrders, ALogOutLeavesNothingItEmptiedOnAnyScreen) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open();
  await(db()->run([](db::Connection& c) {
    c.execute(QStringLiteral("INSERT INTO org_price_types (id, name, status) VALUES (3, 'Opt', 1)"));
  }));
  auto& app = window->app();
  auto* layout = app.terminalLayoutBloc();
  auto* settings = app.settingsPageBloc();
  auto* priceTypes = app.priceTypeBloc();
  auto* lock = qobject_cast<LocalAuthBloc*>(app.localAuthBloc());
  auto* sync = app.syncBloc();
  ASSERT_TRUE(waitUntil([&] { return !layout->isLoading(); }));
  const auto defaults = layout->customPricePercentages();
  ASSERT_TRUE(layout->addCustomPricePercentage(13));
  layout->changeProductLayout(0);
  settings->changePageSize(1);
  settings->changePrinter(QStringLiteral("Kitchen"));
  priceTypes->loadAll();
  priceTypes->selectPriceType(3);
  lock->timerChanged(300);
  app.theme()->changeLanguage(QStringLiteral("uz"));
  ASSERT_TRUE(waitUntil([&] {
    return layout->customPricePercentages().contains(13.0) && layout->productLayout() == 0 &&
           settings->pageSize() == 1 && priceTypes->state().selectedPriceTypeId == 3 &&
           lock->secondsForLock() == 300 && l10n::currentLocaleName() == "uz";
  }));

  click(QStringLiteral("logoutOrganizationTile"));
  ASSERT_TRUE(waitUntil([&] { return logout() != nullptr; }));
  press(QStringLiteral("syncAllMyDataButton"));
  ASSERT_TRUE(waitUntil([&] { return logout()->canLogOut(); }, 20s));
  ASSERT_TRUE(sync->state().lastUpdateDate.has_value());
  press(QStringLiteral("logOutOrganizationButton"));
  ASSERT_TRUE(waitUntil([&] { return topRoute() == "LoginFormRoute"; }, 20s));

  EXPECT_TRUE(waitUntil([&] {
    return layout->customPricePercentages() == defaults && layout->productLayout() == 1 &&
           settings->pageSize() == 3 && settings->printer() != "Kitchen" &&
           !priceTypes->state().selectedPriceTypeId && priceTypes->state().allPriceTypes.isEmpty() &&
           lock->secondsForLock() == 60 &&  // as with nothing stored
           !app.terminalWatcherBloc()->state().terminal &&
           !app.terminalWatcherBloc()->state().organization && !sync->state().lastUpdateDate &&
           sync->formattedLastUpdateDate().isEmpty();
  })) << valueText(layout->state()).toStdString() << valueText(settings->state()).toStdString()
      << valueText(app.terminalWatcherBloc()->state()).toStdString()
      << sync->state().toString().toStdString() << valueText(priceTypes->state()).toStdString()
      << " lock " << lock->secondsForLock();
  // The language is the person's at the till, who signs in again in it.
  EXPECT_EQ(l10n::currentLocaleName(), "uz");
  EXPECT_EQ(settings->languageCode(), "uz");
  EXPECT_EQ(fakes.secureStore->entries.value(QStringLiteral("language")), "uz");

  // The next edit writes the defaults and the new value, nothing of the organisation before.
  ASSERT_TRUE(layout->addCustomPricePercentage(25));
  ASSERT_TRUE(waitUntil([&] { return layout->customPricePercentages().contains(25.0); }));
  EXPECT_FALSE(layout->customPricePercentages().contains(13.0));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_FALSE(fakes.secureStore->entries.value(QStringLiteral("customPricePercentages")).contains("13"));
  app.theme()->changeLanguage(QStringLiteral("en"));
}

// What the back office will never take (a refused order) and what can never be sent (an order
// without products, a shift without its start, a shift of staff the back office does not know
// as a cashier) do not keep the till from being logged out for ever, nor go silently: once
// everything else is up, the log-out asks a second time, naming each record with what it
// holds, and only the administrator's yes over that list wipes the till.
TEST_F(SettingsOrders, RecordsTheBackOfficeWillNeverHaveAreLostOnlyWhenNamedAndAgreedTo) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open();
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  await(db()->run([now](db::Connection& c) {
    c.execute(QStringLiteral(
        "INSERT INTO clients (id, external_id, first_name, last_name, created_at, updated_at, "
        "synced, qr_code_id) VALUES ('c-7', 70, 'Dilnoza', 'Karimova', 0, 0, 1, 'q-7')"));
    c.execute(QStringLiteral("INSERT INTO orders (id, cart_id, staff_id, client_id, total_price, "
                             "total_price_without_discount, date, invalidated, refusal_reason) "
                             "VALUES ('dd44-0006', 200, 7, 'c-7', 45000, 45000, ?, 1, "
                             "'Product 1 is not sold')"),
              {now - 600});
    c.execute(QStringLiteral("INSERT INTO orders_products (cart_id, product_id, product_price, "
                             "product_name, quantity, order_id, date) "
                             "VALUES (200, 1, 45000, 'Tea', 1, 'dd44-0006', ?)"),
              {now - 600});
    c.execute(QStringLiteral("INSERT INTO orders (id, cart_id, staff_id, total_price, "
                             "total_price_without_discount, date) "
                             "VALUES ('ee55-0007', 201, 8, 1200, 1200, ?)"),
              {now - 500});
    c.execute(QStringLiteral("INSERT INTO users (id, username, first_name, last_name) "
                             "VALUES (9, 'vali', 'Vali', 'Aliev')"));
    c.execute(QStringLiteral("INSERT INTO staff_members (id, user_id, password, is_admin) "
                             "VALUES (9, 9, '5555', 0)"));
    c.execute(QStringLiteral("INSERT INTO sessions (id, staff_id, start_session_time, "
                             "end_session_time, synced) VALUES ('s-vali', 9, ?, ?, 0)"),
              {now - 5000, now - 4000});
    c.execute(QStringLiteral("INSERT INTO sessions (id, staff_id, end_session_time, synced) "
                             "VALUES ('s-nostart', 8, ?, 0)"),
              {now - 3000});
  }));
  const QStringList lost{"dd44-0006", "ee55-0007", "s-nostart", "s-vali"};

  click(QStringLiteral("logoutOrganizationTile"));
  ASSERT_TRUE(waitUntil([&] { return logout() != nullptr; }));
  // Named from the start: what nothing can send, under its own heading.
  EXPECT_TRUE(waitUntil([&] {
    return window->showsText(S::current().unsendableHoldLogOut()) &&
           shown(QStringLiteral("lostRecord_ee55-0007")) &&
           shown(QStringLiteral("lostRecord_s-nostart")) && shown(QStringLiteral("lostRecord_s-vali"));
  }));
  EXPECT_TRUE(window->showsText(S::current().orderWithoutProducts()));
  EXPECT_TRUE(window->showsText(S::current().shiftWithoutStart()));
  EXPECT_TRUE(window->showsText(S::current().shiftOf(QStringLiteral("Vali Aliev"))));
  EXPECT_TRUE(window->showsText(S::current().shiftOfNonCashier()));

  press(QStringLiteral("syncAllMyDataButton"));
  ASSERT_TRUE(waitUntil([&] { return logout()->canLogOut() && !losses().isEmpty(); }, 20s));
  EXPECT_EQ(logout()->message(), S::current().logOutWouldLoseRecords(int(lost.size())));
  auto sorted = losses();
  sorted.sort();
  EXPECT_EQ(sorted, lost);
  // Everything else is on the back office before anything is asked.
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM orders WHERE external_id IS NULL AND "
                                 "invalidated = 0 AND id != 'ee55-0007'")),
            0);
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sessions WHERE id = 's-bob' AND synced")), 1);

  ASSERT_NO_FATAL_FAILURE(askedAndKept(lost));
  // The question names each with what it holds: the order by its number, total and customer.
  press(QStringLiteral("logOutOrganizationButton"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("loseRecordsDialogBody")); }));
  for (const QString& text :
       {QStringLiteral("#0006"), QStringLiteral("Dilnoza Karimova"),
        S::current().serverSaid(QStringLiteral("Product 1 is not sold")), QStringLiteral("#0007"),
        S::current().loseRecordsAndLogOut(int(lost.size()))})
    EXPECT_TRUE(window->showsText(text)) << text.toStdString();
  // Dates as every list of shifts and orders writes them, in the screen's language.
  const auto at = [](qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds); };
  const QString sold = formatDayAndTime(at(now - 600), QStringLiteral("en"));
  EXPECT_TRUE(window->showsText(sold + QStringLiteral("  \u00B7  ") + formatMoney(45000)));
  for (const QString& shift : {formatShiftTimes(at(now - 5000), at(now - 4000), QStringLiteral("en")),
                               formatShiftTimes({}, at(now - 3000), QStringLiteral("en"))})
    EXPECT_TRUE(window->showsText(shift)) << shift.toStdString();
  press(QStringLiteral("loseRecordsAndLogOutButton"));
  ASSERT_TRUE(waitUntil([&] { return topRoute() == "LoginFormRoute"; }, 20s));
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM orders")), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sessions")), 0);
}

// A cashier shift the server refused is on this till only: the log-out names it with its
// cashier and the server's words, and would lose it, through a successful synchronisation and a
// resend the server refuses too; once a resend is taken nothing is lost.
TEST_F(SettingsOrders, ARefusedShiftHoldsTheLogOutBackUntilTheServerTakesIt) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open();
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  await(db()->run([now](db::Connection& c) {
    c.execute(QStringLiteral("INSERT INTO sessions (id, staff_id, start_session_time, "
                             "end_session_time, synced, refusal_reason) VALUES ('s-ann', 7, ?, "
                             "?, 0, 'Shift overlaps another')"),
              {now - 10800, now - 7200});
  }));
  std::optional<NetworkFailure> resendFailure =
      NetworkFailure(CustomMessageException(QStringLiteral("Shift overlaps another")));
  int resends = 0;
  fakes.resendShift = resender(
      resends, resendFailure,
      {QStringLiteral("UPDATE sessions SET synced = 1, refusal_reason = NULL WHERE id = ?")});
  const auto refusedShown = [&] {
    return shown(QStringLiteral("refusedShift_s-ann")) &&
           window->showsText(S::current().refusedShiftsHoldLogOut()) &&
           window->showsText(S::current().shiftOf(QStringLiteral("Ann Lee"))) &&
           window->showsText(S::current().serverSaid(QStringLiteral("Shift overlaps another")));
  };
  ASSERT_NO_FATAL_FAILURE(walkTheRefusalToTheLogOut(refusedShown, QStringLiteral("refusedShifts"),
                                                    {QStringLiteral("s-ann")}, resends,
                                                    resendFailure, 0));
}

// A screen reader hears a disabled button as disabled, cannot move to it and finds nothing to
// do with it: the log-out while a sale waits to be uploaded, and after the upload.
TEST_F(SettingsOrders, ADisabledButtonSaysSoToAScreenReader) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open();
  QAccessible::setActive(true);
  click(QStringLiteral("logoutOrganizationTile"));
  ASSERT_TRUE(waitUntil([&] { return logout() != nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("logOutOrganizationButton")); }));

  struct Case {
    const char* button;
    bool enabled;
  };
  const auto check = [&](const char* when, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(when) + ": " + c.button);
      QQuickItem* button = window->find(QString::fromLatin1(c.button));
      ASSERT_NE(button, nullptr);
      ASSERT_TRUE(waitUntil([&] { return button->isEnabled() == c.enabled; }))
          << "the case is out of date";
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
      ASSERT_NE(iface, nullptr);
      EXPECT_EQ(iface->role(), QAccessible::Button);
      EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
      EXPECT_FALSE(iface->state().invisible);
      EXPECT_EQ(iface->state().disabled, !c.enabled);
      EXPECT_EQ(iface->state().focusable, c.enabled);
      QAccessibleActionInterface* actions = iface->actionInterface();
      ASSERT_NE(actions, nullptr);
      EXPECT_EQ(actions->actionNames().contains(QAccessibleActionInterface::pressAction()),
                c.enabled);
      // Its place in the tree: a child of its parent, under the window.
      QAccessibleInterface* up = iface->parent();
      ASSERT_NE(up, nullptr);
      EXPECT_GE(up->indexOfChild(iface), 0);
    }
  };
  check("a sale waits", {{"logOutOrganizationButton", false},
                         {"syncAllMyDataButton", true},
                         {"logoutCancelButton", true}});

  // Pressed through the accessibility layer, the disabled log-out does nothing.
  EXPECT_FALSE(test::pressAccessibly(window->find(QStringLiteral("logOutOrganizationButton"))));
  EXPECT_TRUE(shown(QStringLiteral("logOutOrganizationButton")));

  ASSERT_TRUE(test::pressAccessibly(window->find(QStringLiteral("syncAllMyDataButton"))));
  ASSERT_TRUE(waitUntil([&] { return logout() && logout()->canLogOut(); }, 20s));
  check("uploaded", {{"logOutOrganizationButton", true},
                     {"syncAllMyDataButton", true},
                     {"logoutCancelButton", true}});
}

TEST_F(SettingsOrders, OfflineTheLogOutStaysOffAndCancelGoesToTheCashierLogin) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open();
  fakes.reachability->set({ConnectivityResult::none});
  ASSERT_TRUE(waitUntil([&] { return window->app().connectivityBloc()->status() == "offline"; }));
  click(QStringLiteral("logoutOrganizationTile"));
  ASSERT_TRUE(waitUntil([&] { return logout() != nullptr; }));
  press(QStringLiteral("syncAllMyDataButton"));
  ASSERT_TRUE(waitUntil(
      [&] { return logout()->syncRequested() && syncRuns >= 1 && !logout()->syncing(); }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_FALSE(logout()->canLogOut()) << "a synchronisation may succeed, but offline no log-out";
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM orders")), 3);
  press(QStringLiteral("logoutCancelButton"));
  ASSERT_TRUE(waitUntil([&] { return topRoute() == "CashierLoginRoute"; }));
}

// A synchronisation that reached no back office says whose fault that is, in the words every
// screen gives that cause: the network's when the till has none, the server's when nothing at
// its address takes the connection, or when it stays silent.
TEST_F(SettingsOrders, ALogOutThatReachedNoServerSaysWhetherTheNetworkOrTheServerIsDown) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open();
  await(window->app().theme()->changeLang(QStringLiteral("ru")));
  click(QStringLiteral("logoutOrganizationTile"));
  ASSERT_TRUE(waitUntil([&] { return logout() != nullptr; }));
  struct Case {
    ConnectivityResult network;
    const char* status;
    NetworkFailure failure;
    const char* said;
    const char* shot;
  };
  for (const Case& c :
       {Case{ConnectivityResult::ethernet, "online", ServerOutOfReachException(),
             "Сервер недоступен по своему адресу. Повторите попытку позже; если это "
             "повторяется, сообщите тому, кто обслуживает сервер.",
             "logout_server_out_of_reach"},
        Case{ConnectivityResult::ethernet, "online", ReceiveTimedOutException(),
             "Сервер слишком долго не отвечает. Пожалуйста, повторите попытку позже.",
             "logout_server_silent"},
        Case{ConnectivityResult::none, "offline", NoInternetException(),
             "Пожалуйста, проверьте подключение к интернету и повторите попытку.",
             "logout_no_network"}}) {
    SCOPED_TRACE(c.shot);
    unanswered = c.failure;
    fakes.reachability->set({c.network});
    ASSERT_TRUE(waitUntil([&] { return window->app().connectivityBloc()->status() == c.status; }));
    const int runs = syncRuns;
    press(QStringLiteral("syncAllMyDataButton"));
    ASSERT_TRUE(
        waitUntil([&] { return syncRuns > runs && !window->app().syncBloc()->isSyncing(); }));
    ASSERT_TRUE(waitUntil([&] { return !logout()->message().isEmpty(); }));
    EXPECT_EQ(logout()->message(), S::current().allDataNotSynced(QString::fromUtf8(c.said)));
    EXPECT_EQ(shownItem(QStringLiteral("logoutMessage"))->property("text").toString(),
              logout()->message());
    saveShot(QString::fromLatin1(c.shot), {1280, 800}, false, QStringLiteral("ru"));
  }
}

TEST_F(SettingsOrders, AFailedSynchronisationWipesNothingAndTheSaleGoesUpLater) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open();
  failSync = true;
  click(QStringLiteral("logoutOrganizationTile"));
  ASSERT_TRUE(waitUntil([&] { return logout() != nullptr; }));
  press(QStringLiteral("syncAllMyDataButton"));
  ASSERT_TRUE(waitUntil([&] { return syncRuns == 1 && !window->app().syncBloc()->isSyncing(); }));
  // The dialog tells the failure once, naming what failed; no notice tells it again.
  ASSERT_TRUE(waitUntil([&] { return !logout()->message().isEmpty(); }));
  EXPECT_EQ(logout()->message(), S::current().allDataNotSynced(QStringLiteral("Server error 500")));
  ASSERT_TRUE(test::waitIdle());
  QStringList notices;
  for (const auto& notice : NotificationQueue::instance().notices()) notices << notice.message;
  EXPECT_EQ(notices, QStringList{});
  EXPECT_FALSE(fakes.secureStore->entries.contains(QStringLiteral("sessionUserId")));
  EXPECT_TRUE(fakes.secureStore->entries.contains(QStringLiteral("selectedPosTerminalId")));
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM orders")), 3);
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM orders WHERE external_id IS NULL")), 1);

  failSync = false;
  window->app().retrySync();
  ASSERT_TRUE(waitUntil([&] {
    return count(QStringLiteral("SELECT count(*) FROM orders WHERE external_id IS NULL")) == 0;
  }));
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM orders")), 3);
}

TEST_F(SettingsOrders, Screenshots) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(6);
  open();
  await(db()->run([](db::Connection& c) {
    c.execute(QStringLiteral("INSERT INTO sessions (id, staff_id, start_session_time, synced) "
                             "VALUES ('s-bob-open', 8, ?, 0)"),
              {QDateTime::currentSecsSinceEpoch() - 30});
    // An order the server refused: marked in the lists, named by the log-out; one whose
    // answers never confirmed it, and a shift it refused.
    c.execute(QStringLiteral("INSERT INTO orders (id, cart_id, staff_id, total_price, "
                             "total_price_without_discount, date, invalidated, refusal_reason) "
                             "VALUES ('dd44-0004', 200, 7, 4500, 4500, ?, 1, "
                             "'Product 1 is not sold')"),
              {QDateTime::currentSecsSinceEpoch() - 300});
    c.execute(QStringLiteral("INSERT INTO orders (id, cart_id, staff_id, total_price, "
                             "total_price_without_discount, date, invalidated, "
                             "unconfirmed_uploads) VALUES ('ee55-0005', 201, 8, 12500, 12500, ?, "
                             "1, 3)"),
              {QDateTime::currentSecsSinceEpoch() - 200});
    c.execute(QStringLiteral("INSERT INTO sessions (id, staff_id, start_session_time, "
                             "end_session_time, synced, refusal_reason) VALUES ('s-ann', 7, ?, "
                             "?, 0, 'The cashier has another shift open at this time')"),
              {QDateTime::currentSecsSinceEpoch() - 10800,
               QDateTime::currentSecsSinceEpoch() - 7200});
    // What can never be sent: an order without products, a shift without its start.
    c.execute(QStringLiteral("INSERT INTO orders (id, cart_id, staff_id, total_price, "
                             "total_price_without_discount, date) "
                             "VALUES ('ee55-0007', 203, 8, 1200, 1200, ?)"),
              {QDateTime::currentSecsSinceEpoch() - 200});
    c.execute(QStringLiteral("INSERT INTO sessions (id, staff_id, end_session_time, synced) "
                             "VALUES ('s-nostart', 8, ?, 0)"),
              {QDateTime::currentSecsSinceEpoch() - 100});
    // A customer the server refused, with money here only and a sale that waits for it.
    c.execute(QStringLiteral(
        "INSERT INTO clients (id, external_id, first_name, last_name, created_at, updated_at, "
        "synced, refusal_reason, qr_code_id) VALUES ('c-9', 0, 'Dilnoza', 'Karimova', 0, 0, 0, "
        "'Phone number is taken', 'q-9')"));
    c.execute(QStringLiteral("INSERT INTO client_transactions (id, client_id, staff_id, amount, "
                             "created_at, synced) VALUES ('t-1', 'c-9', 7, 10000, 0, 0)"));
    c.execute(QStringLiteral("INSERT INTO orders (id, cart_id, staff_id, client_id, total_price, "
                             "total_price_without_discount, date) "
                             "VALUES ('ff66-0008', 202, 7, 'c-9', 8000, 8000, ?)"),
              {QDateTime::currentSecsSinceEpoch() - 50});
    c.execute(QStringLiteral("INSERT INTO orders_products (cart_id, product_id, product_price, "
                             "product_name, quantity, order_id, date) "
                             "VALUES (202, 1, 8000, 'Tea', 1, 'ff66-0008', ?)"),
              {QDateTime::currentSecsSinceEpoch() - 50});
  }));
  const QVariantList losses = SyncBacklogView::lossMaps(
      await(appInjector().get<ISyncBacklogRepository>()->getBacklog()).losses);
  AppWidget& app = window->app();
  const auto shootTheLogOut = [&](const QString& opener, QSize size, bool dark,
                                  const QString& language) {
    click(opener);
    ASSERT_TRUE(waitUntil([&] {
      return logout() && shown(QStringLiteral("refusedOrder_0004")) &&
             shown(QStringLiteral("refusedShift_s-ann")) &&
             shown(QStringLiteral("lostRecord_s-nostart"));
    }));
    EXPECT_EQ(test::cutTexts(window->find(QStringLiteral("logOutOrganizationPage"))), QStringList{})
        << language.toStdString() << " " << size.width();
    saveShot(QStringLiteral("logout_dialog"), size, dark, language);
    // The second question, as a log-out over these records asks it.
    auto* question = window->find(QStringLiteral("logOutOrganizationPage"))
                         ->findChild<QObject*>(QStringLiteral("loseRecordsDialog"));
    ASSERT_NE(question, nullptr);
    question->setProperty("records", losses);
    QMetaObject::invokeMethod(question, "open");
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("lostRecord_dd44-0004")) &&
                                       shown(QStringLiteral("loseRecordsAndLogOutButton")); }));
    EXPECT_EQ(test::cutTexts(window->find(QStringLiteral("loseRecordsDialogBody"))), QStringList{})
        << language.toStdString() << " " << size.width();
    saveShot(QStringLiteral("logout_lose_records"), size, dark, language);
    press(QStringLiteral("keepRecordsButton"));
    ASSERT_TRUE(waitUntil([&] { return !question->property("visible").toBool(); }));
    press(QStringLiteral("logoutCancelButton"));
    ASSERT_TRUE(waitUntil([&] { return logout() == nullptr; }));
  };
  const QStringList languages = test::shotLanguages({QStringLiteral("en"), QStringLiteral("ru")});
  const QList<QSize> sizes = test::shotSizesWithAPhone();
  for (const QString& language : languages) {
    await(app.theme()->changeLang(language));
    for (const bool dark : test::shotThemes()) {
      if (dark)
        app.theme()->setDarkTheme();
      else
        app.theme()->setLightTheme();
      for (const QSize size : sizes) {
        window->window()->resize(size);
        const bool narrow = size.width() < 800;
        if (narrow) {
          app.router()->push(SettingsSectionRoute(SettingsSection::staffShifts, {}, {}, {}));
        } else {
          SettingsSectionIndex::instance().setSelectedSectionIndex(6);
        }
        ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("shift_s-bob")); }));
        saveShot(QStringLiteral("staff_shifts"), size, dark, language);
        if (narrow) {
          app.router()->pop();
          ASSERT_TRUE(backOnSettings(QStringLiteral("page_SettingsSectionRoute")));
          ASSERT_NO_FATAL_FAILURE(
              shootTheLogOut(QStringLiteral("menuLogoutOrganization"), size, dark, language));
        } else {
          ASSERT_NO_FATAL_FAILURE(
              shootTheLogOut(QStringLiteral("logoutOrganizationTile"), size, dark, language));
        }
        for (const char* route : {"SessionsRoute", "OrdersListRoute2"}) {
          app.router()->pushNamed(QString::fromLatin1(route));
          const QStringList rows = route == QByteArray("SessionsRoute")
                                       ? QStringList{"sessionRow", "sessionCard"}
                                       : QStringList{"order_0001"};
          ASSERT_TRUE(waitUntil([&] {
            return std::any_of(rows.begin(), rows.end(), [&](const QString& r) { return shown(r); });
          })) << route;
          saveShot(QString::fromLatin1(route), size, dark, language);
          // Without its side panel the orders page offers its own way back.
          if (narrow && route == QByteArray("OrdersListRoute2"))
            click(QStringLiteral("ordersBackButton"));
          else
            app.router()->pop();
          ASSERT_TRUE(backOnSettings(QStringLiteral("page_") + QString::fromLatin1(route)));
        }
      }
    }
  }
}

// Every section and the dialogs over it as a screen reader walks them, down from the window:
// each button, field and order row shown is met there, with a name.
TEST_F(SettingsOrders, AScreenReaderMeetsEveryControlOfEverySectionAndDialog) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open();
  QAccessible::setActive(true);
  const auto unreachable = [&] {
    QStringList lines;
    waitUntil([&] { return (lines = test::unreachableControls(window->window())).isEmpty(); });
    return lines.join(u'\n').toStdString();
  };
  // Closes what is open over the page, as Escape would.
  const auto closePopups = [&] {
    for (QObject* popup : window->window()->contentItem()->findChildren<QObject*>())
      if (popup->inherits("QQuickPopup") && popup->property("visible").toBool())
        QMetaObject::invokeMethod(popup, "close");
    ASSERT_TRUE(waitUntil([&] {
      for (QObject* popup : window->window()->contentItem()->findChildren<QObject*>())
        if (popup->inherits("QQuickPopup") && popup->property("visible").toBool()) return false;
      return true;
    }));
  };
  // The rows a section shows once its data has come, where it has rows.
  const QHash<int, QString> rows = {{1, QStringLiteral("order_0001")},
                                    {6, QStringLiteral("shift_s-bob")}};
  for (const int section : {0, 1, 2, 3, 4, 7, 8, 5, 6}) {
    SCOPED_TRACE(section);
    const QString tile = QStringLiteral("settingsTile_%1").arg(section);
    // The staff sections are in a group that opens on its header.
    if (!shown(tile)) click(QStringLiteral("staffGroupHeader"));
    // The group opens by growing, also when it opens by itself: a click at a tile still
    // sliding into place, or still cut off by the growing group, misses it.
    ASSERT_TRUE(test::waitStill(window->window()));
    click(tile);
    ASSERT_TRUE(waitUntil([&] {
      auto* loader = find(QStringLiteral("sectionLoader"));
      return SettingsSectionIndex::instance().selectedSectionIndex() == section && loader &&
             loader->property("status").toInt() == 1;  // Loader.Ready
    }));
    if (rows.contains(section))
      ASSERT_TRUE(waitUntil([&] { return shown(rows[section]); })) << rows[section].toStdString();
    ASSERT_TRUE(test::waitIdle());
    EXPECT_EQ(unreachable(), "") << "section " << section;
  }

  // Over the orders: a row's receipt, and the list of cashiers to filter by.
  click(QStringLiteral("settingsTile_1"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("order_0002")); }));
  click(QStringLiteral("order_0002"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("closeButton")); }));
  EXPECT_EQ(unreachable(), "") << "the receipt";
  ASSERT_NO_FATAL_FAILURE(closePopups());
  auto* cashiers = find(QStringLiteral("cashierFilter"))->property("popup").value<QObject*>();
  QMetaObject::invokeMethod(cashiers, "open");
  ASSERT_TRUE(waitUntil([&] { return cashiers->property("opened").toBool(); }));
  EXPECT_EQ(unreachable(), "") << "the cashiers to filter by";
  ASSERT_NO_FATAL_FAILURE(closePopups());
}

}  // namespace
