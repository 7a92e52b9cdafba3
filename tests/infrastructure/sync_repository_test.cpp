// ctest-label: integration
// One synchronisation against the fake back office over loopback: what goes up and in which
// order, what comes down, what is stored back, and what the failures leave behind.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "core/logging.h"
#include "core/utils/iso_date_time.h"
#include "infrastructure/sync/sync_gate.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/sync_harness.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

class SyncRepositoryTest : public ::testing::Test {
 protected:
  NetworkResult<SyncOutcome> sync(std::optional<LOrganization> org = std::nullopt) {
    return await(h.repository()->syncAndUpdate(std::move(org), SyncHarness::kPosId), 60s);
  }
  QJsonArray lastUpload(const QString& endpoint) {
    return h.server.requestsTo(endpoint).last().json().toArray();
  }
  // What a customer download outside a pass writes: the server's view of one customer.
  void download(const QString& customer) {
    auto& org = h.server.organization();
    const auto* c = org.customerByOfflineId(customer);
    RemoteClientEntity remote;
    remote.id = c->id;
    remote.firstName = c->firstName;
    remote.lastName = c->lastName;
    remote.balance = org.balanceOf(*c);
    remote.offlineId = customer;
    remote.barcodeId = c->barcodeId;
    await(h.clients()->updateAllClients({remote}));
  }
  double localBalance(const QString& customer) {
    return h.scalar("SELECT SUM(amount) FROM client_transactions WHERE client_id = ?", {customer})
        .toDouble();
  }
  qint64 unsyncedOrders() {
    return h.count("SELECT COUNT(*) FROM orders WHERE external_id IS NULL");
  }
  SyncHarness h;
};

TEST_F(SyncRepositoryTest, NothingToUploadSendsNoUploadAndStillChecks) {
  const auto result = sync();
  ASSERT_TRUE(result.isOk()) << result.error().toString().toStdString();
  EXPECT_EQ(h.server.countOf(FakeEndpoint::customersUpload), 0);
  EXPECT_EQ(h.server.countOf(FakeEndpoint::shiftsUpload), 0);
  EXPECT_EQ(h.server.countOf(FakeEndpoint::ordersUpload), 0) << "no empty order upload";
  // Without a stored time, the changes since now are asked for: nothing changed.
  const auto check = h.server.requestsTo(FakeEndpoint::checkUpdates).last();
  EXPECT_TRUE(check.query.hasQueryItem("from_date"));
  EXPECT_EQ(result->checkUpdates.products, 0);
  EXPECT_EQ(h.server.countOf(FakeEndpoint::products), 0);
}

TEST_F(SyncRepositoryTest, OnePassInOrderWithEverythingStoredBack) {
  const QString customer = h.addCustomer("Olga");
  h.topUp(customer, 40.0);
  const QString order = h.addOrder(2, 60, customer);
  const QString shift = h.addShift(3600, true);
  const QString open = h.addShift(600, false);
  // What changed on the server since the last synchronisation comes down.
  const QDateTime last = QDateTime::currentDateTime().addSecs(-30);
  h.api.put("lastSyncDate", formatIsoLocal(last));
  auto& org = h.server.organization();
  org.products[0].price = 777;
  org.products[0].updatedAt = QDateTime::currentDateTime();
  org.customers[1].openingBalance = 5000;
  org.customers[1].updatedAt = QDateTime::currentDateTime();
  org.appSyncInterval = 5;
  LOrganization row;
  row.id = 1;
  row.name = "Shop";
  const QDateTime before = QDateTime::currentDateTime();

  const auto result = sync(row);
  ASSERT_TRUE(result.isOk()) << result.error().toString().toStdString();

  QStringList steps;
  for (const auto& r : h.server.requests())
    steps << QString::fromLatin1(r.method) + ' ' + r.path.section('/', -1);
  steps.removeDuplicates();
  EXPECT_EQ(steps, QStringList({"POST clients_sync", "POST orders_sync", "GET check_updates",
                                "GET 1", "GET clients", "POST cashiers_shifts"}));
  EXPECT_EQ(h.server.requestsTo(FakeEndpoint::checkUpdates)
                .last()
                .query.queryItemValue("from_date", QUrl::FullyDecoded),
            formatServerDateTime(last));
  EXPECT_GE(result->checkedFrom, before.addSecs(-1));

  // Stored back: server ids, synced flags, the order's customer by its server id.
  const auto* onServer = org.customerByOfflineId(customer);
  ASSERT_TRUE(onServer);
  EXPECT_EQ(onServer->balance(), 40.0);
  EXPECT_EQ(h.count("SELECT external_id FROM clients WHERE id = ?", {customer}), onServer->id);
  EXPECT_EQ(h.count("SELECT synced FROM clients WHERE id = ?", {customer}), 1);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM client_transactions WHERE synced = 0"), 0);
  ASSERT_TRUE(org.orders.contains(order));
  EXPECT_EQ(org.orders[order].body.value("client_id").toInteger(), onServer->id);
  EXPECT_EQ(h.count("SELECT external_id FROM orders WHERE id = ?", {order}), org.orders[order].id);
  EXPECT_TRUE(org.shifts.contains(shift) && org.shifts.contains(open));
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM sessions WHERE synced = 0"), 0);
  // Downloads and settings.
  EXPECT_EQ(h.scalar("SELECT price FROM products WHERE id = 1").toDouble(), 777.0);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM clients WHERE external_id = ?", {org.customers[1].id}),
            1);
  EXPECT_EQ(h.count("SELECT app_sync_interval FROM organizations WHERE id = 1"), 5);
}

TEST_F(SyncRepositoryTest, FiftyOrdersAPassOldestFirst) {
  QStringList ids;
  for (int i = 0; i < 60; ++i) ids << h.addOrder(1, 600 - i);
  ASSERT_TRUE(sync().isOk());
  QStringList sent;
  for (const auto& o : lastUpload(FakeEndpoint::ordersUpload))
    sent << o.toObject().value("offline_id").toString();
  EXPECT_EQ(sent, ids.mid(0, 50));
  EXPECT_EQ(unsyncedOrders(), 10);
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(unsyncedOrders(), 0);
}

TEST_F(SyncRepositoryTest, RejectedOrdersAreMarkedInvalidAndLeftOut) {
  const QString a = h.addOrder(1, 120);
  const QString b = h.addOrder(1, 60);
  const QJsonArray body{QJsonObject{
      {"products",
       QJsonArray{QJsonObject{{"message", "Product not found"},
                              {"meta", QJsonObject{{"product_id", "9"}, {"order_offline_id", a}}}},
                  QJsonObject{{"message", "no meta"}}}}}};
  h.server.addFault(FakeEndpoint::ordersUpload, {FakeReply::json(body, 400), 0ms, false, 1});
  const auto failed = sync();
  ASSERT_TRUE(failed.hasError());
  EXPECT_EQ(failed.error().typeName(), "BadRequestException");
  EXPECT_EQ(h.count("SELECT invalidated FROM orders WHERE id = ?", {a}), 1);
  EXPECT_EQ(h.count("SELECT invalidated FROM orders WHERE id = ?", {b}), 0);
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(lastUpload(FakeEndpoint::ordersUpload).size(), 1) << "A is no longer sent";

  // A body of another shape marks nothing.
  const QString c = h.addOrder(1, 30);
  h.server.addFault(FakeEndpoint::ordersUpload,
                    {FakeReply::json(QJsonObject{{"detail", c}}, 400), 0ms, false, 1});
  EXPECT_TRUE(sync().hasError());
  EXPECT_EQ(h.count("SELECT invalidated FROM orders WHERE id = ?", {c}), 0);
  // An unreadable list ends the pass as a failure and marks nothing either.
  h.server.addFault(
      FakeEndpoint::ordersUpload,
      {FakeReply::text(R"([{"products": [{"meta": {"product_id": 9}}]}])", "application/json", 400),
       0ms, false, 1});
  EXPECT_TRUE(sync().hasError());
  EXPECT_EQ(h.count("SELECT invalidated FROM orders WHERE id = ?", {c}), 0);
  ASSERT_TRUE(sync().isOk());
}

TEST_F(SyncRepositoryTest, AFailedCheckKeepsWhatWentUpAndAllZeroDownloadsNothing) {
  const QString customer = h.addCustomer("Rustam");
  const QString order = h.addOrder(1, 10);
  h.server.addFault(FakeEndpoint::checkUpdates, {FakeReply::detail(503, "Busy"), 0ms, false, 1});
  const auto failed = sync();
  ASSERT_TRUE(failed.hasError());
  EXPECT_EQ(failed.error().message(), "Busy");
  EXPECT_GT(h.count("SELECT external_id FROM clients WHERE id = ?", {customer}), 0);
  EXPECT_GT(h.count("SELECT external_id FROM orders WHERE id = ?", {order}), 0);

  h.addShift(100, true);
  // Nothing has changed on the server since the time asked from.
  h.api.put("lastSyncDate", formatIsoLocal(QDateTime::currentDateTime().addSecs(5)));
  h.server.clearRequests();
  ASSERT_TRUE(sync().isOk());
  for (const auto& r : h.server.requests())
    EXPECT_FALSE(r.method == "GET" && !r.path.contains(FakeEndpoint::checkUpdates))
        << r.path.toStdString();
  EXPECT_EQ(h.server.countOf(FakeEndpoint::shiftsUpload), 1);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM organizations"), 0) << "no organisation given";
}

TEST_F(SyncRepositoryTest, CustomerAnswersGiveTheBarcodeTheServerHoldsEvenWhenNone) {
  const QString customer = h.addCustomer("Madina");
  const QString other = h.addCustomer("Timur");
  h.scalar("UPDATE clients SET barcode_id = 'LOCAL-1' WHERE id = ?", {customer});
  h.server.addFault(
      FakeEndpoint::customersUpload,
      {FakeReply::json(QJsonArray{QJsonObject{{"id", 41}, {"offline_id", customer}},
                                  QJsonObject{{"offline_id", other}, {"barcode_id", "S-2"}}},
                       201),
       0ms, false, 1});
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(h.scalar("SELECT barcode_id FROM clients WHERE id = ?", {customer}).toString(), "")
      << "a card the server does not hold no longer finds the customer";
  EXPECT_EQ(h.count("SELECT external_id FROM clients WHERE id = ?", {customer}), 41);
  EXPECT_EQ(h.scalar("SELECT barcode_id FROM clients WHERE id = ?", {other}).toString(), "S-2");
}

TEST_F(SyncRepositoryTest, ARefusedCustomerHoldsBackNoOtherCustomer) {
  const QString refused = h.addCustomer("Refused");
  const QString fine = h.addCustomer("Fine");
  h.server.refuseCustomer = [&](const QString& id) { return id == refused; };
  LogCapture log;
  ASSERT_TRUE(sync().isOk());
  EXPECT_TRUE(h.server.organization().customerByOfflineId(fine));
  EXPECT_EQ(h.count("SELECT synced FROM clients WHERE id = ?", {fine}), 1);
  EXPECT_EQ(h.count("SELECT synced FROM clients WHERE id = ?", {refused}), 0);
  EXPECT_TRUE(log.contains(refused));
  h.server.refuseCustomer = nullptr;
  ASSERT_TRUE(sync().isOk());
  EXPECT_TRUE(h.server.organization().customerByOfflineId(refused));
}

TEST_F(SyncRepositoryTest, ARefundWhileItsOrderIsOnItsWayGoesUpToo) {
  const QString order = h.sell(std::nullopt, {{1, 40.0}});
  std::function<void()> release;
  h.server.addFault(FakeEndpoint::ordersUpload,
                    {std::nullopt, 0ms, false, 1, {}, false, [&](std::function<void()> send) {
                       release = std::move(send);
                     }});
  auto pass = h.repository()->syncAndUpdate(std::nullopt, SyncHarness::kPosId);
  ASSERT_TRUE(waitUntil([&] { return bool(release); }));
  h.refund(order);
  release();
  ASSERT_TRUE(await(std::move(pass)).isOk());
  EXPECT_EQ(unsyncedOrders(), 1) << "the answer was for the order before its refund";
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(unsyncedOrders(), 0);
  const auto& onServer = h.server.organization().orders[order];
  EXPECT_FALSE(onServer.body.value("refund_datetime").isNull());
  EXPECT_EQ(h.count("SELECT external_id FROM orders WHERE id = ?", {order}), onServer.id);
}

TEST_F(SyncRepositoryTest, AnOrderGoesUpOnlyWithItsCustomersServerId) {
  // A customer the server refuses, and one made while the customers were on their way.
  const QString refused = h.addCustomer("Refused");
  const QString first = h.sell(refused, {{1, 10.0}});
  h.server.refuseCustomer = [&](const QString& id) { return id == refused; };
  std::function<void()> release;
  h.server.addFault(FakeEndpoint::customersUpload,
                    {std::nullopt, 0ms, false, 1, {}, false, [&](std::function<void()> send) {
                       release = std::move(send);
                     }});
  auto pass = h.repository()->syncAndUpdate(std::nullopt, SyncHarness::kPosId);
  ASSERT_TRUE(waitUntil([&] { return bool(release); }));
  const QString late = h.addCustomer("Late");
  const QString second = h.sell(late, {{1, 20.0}, {0, 5.0}});
  release();
  ASSERT_TRUE(await(std::move(pass)).isOk());
  EXPECT_FALSE(h.server.organization().orders.contains(first));
  EXPECT_FALSE(h.server.organization().orders.contains(second));
  for (const auto& order : h.server.organization().orders)
    EXPECT_GT(order.body.value("client_id").toInteger(), 0);
  h.server.refuseCustomer = nullptr;
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(unsyncedOrders(), 0);
  auto& org = h.server.organization();
  EXPECT_EQ(org.orders[first].body.value("client_id").toInteger(),
            org.customerByOfflineId(refused)->id);
  EXPECT_EQ(org.orders[second].body.value("client_id").toInteger(),
            org.customerByOfflineId(late)->id);
  EXPECT_EQ(org.balanceOf(*org.customerByOfflineId(late)), -5.0);
}

TEST_F(SyncRepositoryTest, ADownloadKeepsARefundsCreditUntilTheRefundIsUp) {
  const QString customer = h.addCustomer("Nodira");
  h.topUp(customer, 100.0);
  const QString order = h.sell(customer, {{0, 70.0}});
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(
      h.server.organization().balanceOf(*h.server.organization().customerByOfflineId(customer)),
      30.0);
  h.refund(order);
  EXPECT_EQ(localBalance(customer), 100.0);
  download(customer);  // the server still says 30: the refund has not gone up
  EXPECT_EQ(localBalance(customer), 100.0);
  ASSERT_TRUE(sync().isOk());
  download(customer);
  EXPECT_EQ(localBalance(customer), 100.0);
  EXPECT_EQ(
      h.server.organization().balanceOf(*h.server.organization().customerByOfflineId(customer)),
      100.0);
}

TEST_F(SyncRepositoryTest, ATopUpWhoseAnswerWasLostIsCountedOnce) {
  const QString customer = h.addCustomer("Rustam");
  h.topUp(customer, 100.0);
  ASSERT_TRUE(sync().isOk());
  h.topUp(customer, 50.0);
  // The server takes the top-up; its answer never arrives.
  h.server.addFault(FakeEndpoint::customersUpload, {std::nullopt, 0ms, false, 1, {}, true});
  ASSERT_TRUE(sync().hasError());
  download(customer);  // the server says 150, with the top-up that is unsynced here
  EXPECT_EQ(localBalance(customer), 150.0);
  ASSERT_TRUE(sync().isOk());
  download(customer);
  EXPECT_EQ(localBalance(customer), 150.0);
  const auto* remote = h.server.organization().customerByOfflineId(customer);
  EXPECT_EQ(h.server.organization().balanceOf(*remote), 150.0);
  EXPECT_EQ(remote->history.size(), 2) << "the top-up once there";
}

TEST_F(SyncRepositoryTest, OrdersTakenWithoutAnIdGoAgainBehindNewerOrders) {
  QStringList early;
  for (int i = 0; i < 50; ++i) early << h.addOrder(1, 1000 - i);
  h.server.answerOrderWithoutId = [&](const QString& id) { return early.contains(id); };
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(unsyncedOrders(), 50);
  const QString newer = h.addOrder(1, 5);
  ASSERT_TRUE(sync().isOk());
  const auto sent = lastUpload(FakeEndpoint::ordersUpload);
  EXPECT_EQ(sent.first().toObject().value("offline_id").toString(), newer);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders WHERE id = ? AND external_id > 0", {newer}), 1);
  h.server.answerOrderWithoutId = nullptr;
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(unsyncedOrders(), 0);
  EXPECT_EQ(h.server.organization().orders.size(), 51) << "each order once on the server";
  for (const auto& id : early) EXPECT_GE(h.server.organization().orders[id].receipts, 2);
}

TEST_F(SyncRepositoryTest, PendingLedgerEntriesSurviveACustomerDownload) {
  const QString customer = h.addCustomer("Elena");
  h.topUp(customer, 30.0);
  ASSERT_TRUE(sync().isOk());
  // A top-up made here; before it goes up, the server's view of the customer comes down.
  h.topUp(customer, 12.5);
  auto* onServer = h.server.organization().customerByOfflineId(customer);
  onServer->updatedAt = QDateTime::currentDateTime();
  h.server.addFault(FakeEndpoint::customersUpload, {FakeReply::detail(503, "Busy"), 0ms, false, 1});
  ASSERT_TRUE(sync().hasError());
  h.server.clearFaults();
  h.api.erase("lastSyncDate");
  h.api.put("lastSyncDate", formatIsoLocal(QDateTime::currentDateTime().addSecs(-60)));
  // Customers up fail, so the download of the pass below brings the server's 30.0 first...
  h.server.addFault(FakeEndpoint::customersUpload,
                    {FakeReply::json(QJsonArray{}, 201), 0ms, false, 1});
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(h.scalar("SELECT SUM(amount) FROM client_transactions WHERE client_id = ?", {customer})
                .toDouble(),
            42.5)
      << "the download never cancels the entry on its way";
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(onServer->balance(), 42.5);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM client_transactions WHERE synced = 0"), 0);
}

TEST_F(SyncRepositoryTest, AShiftThatCannotBeSentIsSkipped) {
  const QString good = h.addShift(100, true);
  const QString bad = h.addShift(50, true);
  h.scalar("UPDATE sessions SET start_session_time = NULL WHERE id = ?", {bad});
  LogCapture log;
  ASSERT_TRUE(sync().isOk());
  EXPECT_TRUE(h.server.organization().shifts.contains(good));
  EXPECT_FALSE(h.server.organization().shifts.contains(bad));
  EXPECT_TRUE(log.contains("A shift is not sent"));
}

TEST_F(SyncRepositoryTest, OneAtATimeAcrossTheProcess) {
  h.addOrder(1, 10);
  h.server.addFault(FakeEndpoint::ordersUpload, {std::nullopt, 300ms, false, 1});
  // Callers may let go of the repository while its synchronisation runs.
  auto first = h.repository()->syncAndUpdate(std::nullopt, SyncHarness::kPosId);
  auto second = h.repository()->syncAndUpdate(std::nullopt, SyncHarness::kPosId);
  ASSERT_TRUE(await(std::move(first)).isOk());
  ASSERT_TRUE(await(std::move(second)).isOk());
  // The second pass started after the first ended: it found nothing left to send, and sent
  // nothing.
  EXPECT_EQ(h.server.countOf(FakeEndpoint::ordersUpload), 1);
  EXPECT_EQ(h.server.countOf(FakeEndpoint::checkUpdates), 2);
  EXPECT_EQ(h.server.organization().orders.size(), 1);
}

}  // namespace
