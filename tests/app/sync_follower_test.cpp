// ctest-label: integration
// What follows each synchronisation in the root view: the price types offered (and the one
// warning when the selected one went), the organisation's settings, the organisation row that
// the no-connection cover's Retry hands to the synchronisation, and the notice of what a pass
// found refused.

#include <gtest/gtest.h>

#include "application/cart_watcher/cart_watcher_bloc.h"
#include "core/l10n/formatting.h"
#include "core/l10n/message_lookup.h"
#include "generated/messages.h"
#include "infrastructure/datasources/app_database.h"
#include "presentation/widgets/notification_queue.h"
#include "root_view.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/shell_window.h"

using namespace kelvu;
using test::waitUntil;

namespace {

class SyncFollowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes.secureStore->entries = test::signedInTerminalSettings();
    fakes.secureStore->entries.insert("selectedPriceTypeId", "1");
    fakes.sync = [this](qint64) -> QCoro::Task<std::optional<NetworkFailure>> {
      ++passes;
      auto failure = nextFailure;
      co_return failure;
    };
    test::configureShellRegistry(fakes);
    test::seedSignedInTerminal();
    exec(
        "INSERT INTO org_price_types (id, name, status) VALUES (1, 'Wholesale', 1), "
        "(2, 'Retail', 1)");
    S::load(QStringLiteral("en"));
    NotificationQueue::instance().clear();
    app = std::make_unique<AppWidget>();
    sync = app->bloc<SyncBloc>();
    priceTypes = app->bloc<PriceTypeBloc>();
    terminal = app->bloc<TerminalWatcherBloc>();
    QObject::connect(priceTypes.get(), &BlocBase::stateChanged, &receiver, [this] {
      if (priceTypes->state().isSyncing) ++reloads;
    });
    // Counted as they come: a notice leaves the queue after a few seconds.
    auto& queue = NotificationQueue::instance();
    QObject::connect(&queue, &QAbstractItemModel::rowsInserted, &receiver,
                     [this, &queue](const QModelIndex&, int first, int last) {
                       for (int row = first; row <= last; ++row) {
                         const auto& notice = queue.notices().at(row);
                         if (notice.kind == NotificationKind::Warning &&
                             notice.message == S::current().priceTypesUpdated())
                           ++warnings;
                       }
                     });
  }
  void TearDown() override {
    app.reset();
    NotificationQueue::instance().clear();
  }
  static void exec(const QString& sql) {
    test::await(
        appInjector().get<AppDatabase>()->run([sql](db::Connection& c) { c.execute(sql); }));
  }
  // Each error notice shown into `told`, also one that took the place of another about the
  // synchronisation.
  void collectErrorNotices(QStringList& told) {
    auto& queue = NotificationQueue::instance();
    const auto collect = [&told, &queue](int first, int last) {
      for (int row = first; row <= last; ++row)
        if (queue.notices().at(row).kind == NotificationKind::Error)
          told << queue.notices().at(row).message;
    };
    QObject::connect(&queue, &QAbstractItemModel::rowsInserted, &receiver,
                     [collect](const QModelIndex&, int first, int last) { collect(first, last); });
    QObject::connect(&queue, &QAbstractItemModel::dataChanged, &receiver,
                     [collect](const QModelIndex& from, const QModelIndex& to,
                               const QList<int>& roles) {
                       if (roles.isEmpty() || roles.contains(NotificationQueue::MessageRole))
                         collect(from.row(), to.row());
                     });
  }
  // One synchronisation through the cover's Retry; true once it has ended.
  bool pass() {
    const int before = passes;
    app->retrySync();
    return waitUntil([&] { return passes > before && !sync->isSyncing(); });
  }
  QList<qint64> offered() const {
    QList<qint64> ids;
    for (const auto& t : priceTypes->state().availablePriceTypes) ids << t.id;
    return ids;
  }
  test::ShellFakes fakes;
  std::unique_ptr<AppWidget> app;
  std::shared_ptr<SyncBloc> sync;
  std::shared_ptr<PriceTypeBloc> priceTypes;
  std::shared_ptr<TerminalWatcherBloc> terminal;
  std::optional<NetworkFailure> nextFailure;
  int passes = 0;
  int reloads = 0;
  int warnings = 0;
  // Goes first, taking the counting connections with it.
  QObject receiver;
};

TEST_F(SyncFollowerTest, PriceTypesAndOrganisationSettingsFollowEachSuccessfulPass) {
  ASSERT_TRUE(waitUntil([&] {
    return terminal->hasTerminal() && offered() == QList<qint64>{2, 1} &&
           priceTypes->state().selectedPriceTypeId == 1;
  }));

  // The server dropped the selected price type and changed the settings.
  exec("DELETE FROM org_price_types WHERE id = 1");
  fakes.checkUpdates.priceTypes = 1;
  fakes.checkUpdates.orgSettings = OrgSettings{false, false, true, 5};
  ASSERT_TRUE(pass());
  ASSERT_TRUE(waitUntil([&] {
    return offered() == QList<qint64>{2} && !priceTypes->state().selectedPriceTypeId &&
           terminal->customizeCartPrice() && !terminal->hasClients() && warnings == 1;
  }));
  ASSERT_TRUE(fakes.syncedOrganization.has_value()) << "Retry hands over the held row";
  EXPECT_EQ(fakes.syncedOrganization->id, 1);
  EXPECT_EQ(fakes.syncedOrganization->name, "Shop");
  EXPECT_EQ(terminal->state().organization->appSyncInterval, 5);
  EXPECT_EQ(terminal->organizationName(), "Shop");

  // No price type change reported: the list is not read again, whatever the database holds.
  exec("INSERT INTO org_price_types (id, name, status) VALUES (3, 'Archive', 1)");
  fakes.checkUpdates.priceTypes = 0;
  fakes.checkUpdates.orgSettings = OrgSettings{true, false, true, 5};
  ASSERT_TRUE(pass());
  ASSERT_TRUE(waitUntil([&] { return terminal->hasClients(); }));

  // A failed pass changes nothing either, though the last update check still reports changes.
  fakes.checkUpdates.priceTypes = 1;
  nextFailure = NetworkFailure(NoInternetException());
  ASSERT_TRUE(pass());
  ASSERT_TRUE(sync->stopAppUsage());

  // The next reported change reads the list again; without a selection there is no warning.
  nextFailure.reset();
  ASSERT_TRUE(pass());
  ASSERT_TRUE(waitUntil([&] { return offered() == QList<qint64>{3, 2}; }));
  EXPECT_EQ(reloads, 2) << "one reload for each successful pass that reported price types";
  EXPECT_EQ(warnings, 1);
  EXPECT_FALSE(sync->stopAppUsage());

  // The settings page's download goes through the registry's synchronisation.
  priceTypes->requestSync();
  ASSERT_TRUE(waitUntil(
      [&] { return priceTypes->state().syncFailureOrSuccessOption && !priceTypes->isSyncing(); }));
  EXPECT_EQ(priceTypes->syncOutcome(), "success");
}

TEST_F(SyncFollowerTest, TheCartFollowsASelectedPriceTypeThatTheSynchronisationDropped) {
  exec("INSERT INTO products (id, name, price, in_stock) VALUES (5, 'Tea', 100, 10)");
  exec("INSERT INTO product_price_types (id, product_id, price_type_id, price) VALUES (1, 5, 1, 80)");
  exec("INSERT INTO carts (id, name) VALUES (40, 'Buyer 1')");
  exec("INSERT INTO cart_items (cart_id, product_id, quantity) VALUES (40, 5, 2)");
  ASSERT_TRUE(waitUntil([&] { return priceTypes->state().selectedPriceTypeId == 1; }));
  auto cart = app->bloc<CartWatcherBloc>();
  cart->watchCartItems(40, priceTypes->selectedPriceTypeIdOrOwn());
  ASSERT_TRUE(waitUntil([&] { return cart->state().cartTotalPrice() == 160; }));

  // The server switched the selected price type off; its prices are still stored.
  exec("UPDATE org_price_types SET status = 0 WHERE id = 1");
  fakes.checkUpdates.priceTypes = 1;
  ASSERT_TRUE(pass());
  ASSERT_TRUE(waitUntil([&] {
    const auto& lines = cart->state().cartList;
    return !priceTypes->state().selectedPriceTypeId && lines.size() == 1 &&
           !lines.first().product.priceTypeId && cart->state().cartTotalPrice() == 200;
  })) << "the cart sells at the products' own prices, and its lines carry no price type";
  EXPECT_EQ(warnings, 1);
}

// What a pass found refused is told as it ends, in the interface's language with the server's
// words quoted: the customer with the money and the orders that wait for it on this till, then
// the orders, then the shifts; one the server never confirmed says so, and the orders among
// which it is are told as not accepted, not as refused. The next pass finds nothing new and tells
// nothing.
TEST_F(SyncFollowerTest, WhatAPassFoundRefusedIsToldOnceWithTheServersWords) {
  S::load(QStringLiteral("ru"));
  exec(
      "INSERT INTO clients (id, external_id, first_name, last_name, created_at, updated_at, "
      "synced, is_deleted, refusal_reason, qr_code_id) VALUES ('c-9', 0, 'Dilnoza', 'Karimova', 0, 0, 0, 1, "
      "'Client is deleted', 'q-9')");
  exec(
      "INSERT INTO client_transactions (id, client_id, staff_id, amount, created_at, synced) "
      "VALUES ('t-1', 'c-9', 7, 10000, 0, 0)");
  exec(
      "INSERT INTO orders (id, cart_id, staff_id, total_price, total_price_without_discount, "
      "date, client_id) VALUES ('aa11-0001', 1, 7, 500, 500, 10, 'c-9'), "
      "('bb22-0002', 2, 7, 700, 700, 20, 'c-9')");
  exec(
      "INSERT INTO orders (id, cart_id, staff_id, total_price, total_price_without_discount, "
      "date, invalidated, refusal_reason, unconfirmed_uploads) VALUES ('cc33-0003', 3, 7, 900, "
      "900, 30, 1, 'Product 4 is not sold', 0), ('dd44-0004', 4, 7, 300, 300, 40, 1, '', 0), "
      "('ee55-0005', 5, 7, 400, 400, 50, 1, NULL, 3)");
  exec(
      "INSERT INTO sessions (id, staff_id, start_session_time, end_session_time, synced, "
      "refusal_reason) VALUES ('s-1', 7, 1765000000, 1765003600, 0, 'Shift overlaps another')");
  QStringList told;
  auto& queue = NotificationQueue::instance();
  QObject::connect(&queue, &QAbstractItemModel::rowsInserted, &receiver,
                   [&](const QModelIndex&, int first, int last) {
                     for (int row = first; row <= last; ++row)
                       if (queue.notices().at(row).kind == NotificationKind::Error)
                         told << queue.notices().at(row).message;
                   });

  fakes.refusedClients = {QStringLiteral("c-9")};
  fakes.refusedOrders = {QStringLiteral("cc33-0003"), QStringLiteral("dd44-0004"),
                        QStringLiteral("ee55-0005")};
  fakes.refusedShifts = {QStringLiteral("s-1")};
  ASSERT_TRUE(pass());
  ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
  const S& s = S::current();
  const QStringList expected{
      s.customerRefusedNotice(QStringLiteral("Dilnoza Karimova")),
      s.deletedOnServer(),
      s.unsentMoney(formatMoney(10000)),
      s.heldOrders(2),
      s.serverSaid(QStringLiteral("Client is deleted")),
      s.ordersNotTakenNotice(3),
      QStringLiteral("#0003 \u00B7 ") + s.serverSaid(QStringLiteral("Product 4 is not sold")),
      QStringLiteral("#0004"),
      QStringLiteral("#0005 \u00B7 ") + s.notConfirmedByServer(),
      s.shiftsRefusedNotice(1),
      s.shiftOf(QStringLiteral("Ann Lee")) + QLatin1Char(' ') +
          formatShiftTimes(QDateTime::fromSecsSinceEpoch(1765000000),
                           QDateTime::fromSecsSinceEpoch(1765003600), l10n::currentLocaleName()) +
          QStringLiteral(" \u00B7 ") + s.serverSaid(QStringLiteral("Shift overlaps another"))};
  EXPECT_EQ(told, QStringList{expected.join(QLatin1Char('\n'))});

  ASSERT_TRUE(pass());
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(told.size(), 1) << told.join(QStringLiteral("\n--\n")).toStdString();
}

// A pass that refused a sale and then failed (the update check answered 503) tells both, in one
// notice: the failure, then the sale with the server's words. The next pass asked for, failing
// alike with nothing new refused, tells the failure alone.
TEST_F(SyncFollowerTest, WhatAFailedPassRefusedIsToldWithItsFailure) {
  exec(
      "INSERT INTO orders (id, cart_id, staff_id, total_price, total_price_without_discount, "
      "date, invalidated, refusal_reason) VALUES ('cc33-0003', 3, 7, 900, 900, 30, 1, "
      "'Duplicate record')");
  QStringList told;
  collectErrorNotices(told);
  ASSERT_TRUE(waitUntil([&] { return terminal->hasTerminal(); }));
  nextFailure = NetworkFailure(BadRequestException(QJsonObject{{"detail", "Busy"}}, 503));
  fakes.refusedOrders = {QStringLiteral("cc33-0003")};
  ASSERT_TRUE(pass());
  ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
  const S& s = S::current();
  const QString busy = s.statusUnavailable(503) + ". " + s.serverSaid(QStringLiteral("Busy"));
  const QStringList lines{
      s.syncFailedKeepSelling(busy), s.ordersRefusedNotice(1),
      QStringLiteral("#0003 \u00B7 ") + s.serverSaid(QStringLiteral("Duplicate record"))};
  EXPECT_EQ(told, QStringList{lines.join(QLatin1Char('\n'))});

  ASSERT_TRUE(pass());
  ASSERT_TRUE(waitUntil([&] { return told.size() > 1; }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(told.mid(1), QStringList{s.syncFailedKeepSelling(busy)});
}

// A pass the back office turned away because it ended the till's session is told by the
// sign-in page alone: no notice says the synchronisation failed, in the back office's words,
// beside it. A pass failing otherwise afterwards is told again.
TEST_F(SyncFollowerTest, APassTurnedAwayByAnEndedSessionIsLeftToTheSignInPage) {
  QStringList told;
  auto& queue = NotificationQueue::instance();
  QObject::connect(&queue, &QAbstractItemModel::rowsInserted, &receiver,
                   [&](const QModelIndex&, int first, int last) {
                     for (int row = first; row <= last; ++row)
                       told << queue.notices().at(row).message;
                   });
  ASSERT_TRUE(waitUntil([&] { return terminal->hasTerminal(); }));
  nextFailure = NetworkFailure(SessionEndedException(
      QJsonObject{{"detail", "Given token not valid for any token type"}}, 401));
  ASSERT_TRUE(pass());
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(told, QStringList{});

  nextFailure = NetworkFailure(NoInternetException());
  ASSERT_TRUE(pass());
  ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
  EXPECT_EQ(told, QStringList{S::current().syncFailedKeepSelling(NoInternetException().message())});
}

// While the log-out dialog lists what the back office refused, no notice tells it over the
// dialog: the one that stands when it opens goes, a pass that refuses more tells nothing, and a
// pass that fails still says so, alone. Once the dialog is gone, refusals are told again.
TEST_F(SyncFollowerTest, WhileTheLogOutListsTheRefusalsNoNoticeTellsThemOverIt) {
  exec(
      "INSERT INTO orders (id, cart_id, staff_id, total_price, total_price_without_discount, "
      "date, invalidated, refusal_reason) VALUES ('cc33-0003', 3, 7, 900, 900, 30, 1, "
      "'Duplicate record'), ('dd44-0004', 4, 7, 300, 300, 40, 1, 'Duplicate record')");
  QStringList told;
  collectErrorNotices(told);
  auto& queue = NotificationQueue::instance();
  const auto standing = [&] {
    for (const auto& notice : queue.notices())
      if (!notice.leaving) return true;
    return false;
  };
  ASSERT_TRUE(waitUntil([&] { return terminal->hasTerminal(); }));
  fakes.refusedOrders = {QStringLiteral("cc33-0003")};
  ASSERT_TRUE(pass());
  ASSERT_TRUE(waitUntil([&] { return told.size() == 1 && standing(); }));

  app->refusalsListedOnScreen(true);
  EXPECT_FALSE(standing()) << "the notice stays over the dialog";
  fakes.refusedOrders = {QStringLiteral("dd44-0004")};
  ASSERT_TRUE(pass());
  nextFailure = NetworkFailure(BadRequestException(QJsonObject{{"detail", "Busy"}}, 503));
  ASSERT_TRUE(pass());
  ASSERT_TRUE(waitUntil([&] { return told.size() > 1; }));
  ASSERT_TRUE(test::waitIdle());
  const S& s = S::current();
  const QString busy = s.statusUnavailable(503) + ". " + s.serverSaid(QStringLiteral("Busy"));
  EXPECT_EQ(told.mid(1), QStringList{s.syncFailedKeepSelling(busy)});

  app->refusalsListedOnScreen(false);
  nextFailure.reset();
  fakes.refusedOrders = {QStringLiteral("dd44-0004")};
  ASSERT_TRUE(pass());
  ASSERT_TRUE(waitUntil([&] { return told.size() > 2; }));
  EXPECT_TRUE(told.last().startsWith(S::current().ordersRefusedNotice(1)))
      << told.last().toStdString();
}

}  // namespace
