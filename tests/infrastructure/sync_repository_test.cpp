// ctest-label: integration
// One synchronisation against the fake back office over loopback: what goes up and in which
// order, what comes down, what is stored back, and what the failures leave behind.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

#include "core/logging.h"
#include "generated/messages.h"
#include "core/utils/iso_date_time.h"
#include "domain/sync/sync_backlog.h"
#include "infrastructure/sync/sync_gate.h"
#include "infrastructure/sync/till_wipe.h"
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
    return h.sync(std::move(org));
  }
  QJsonArray lastUpload(const QString& endpoint) {
    return h.server.requestsTo(endpoint).last().json().toArray();
  }
  // What a customer download outside a pass writes: the server's view of its customers.
  void download(const QList<const FakeCustomer*>& customers) {
    auto& org = h.server.organization();
    QList<RemoteClientEntity> list;
    for (const auto* c : customers) {
      RemoteClientEntity remote;
      remote.id = c->id;
      remote.firstName = c->firstName;
      remote.lastName = c->lastName;
      remote.balance = org.balanceOf(*c);
      remote.offlineId = c->offlineId;
      remote.barcodeId = c->barcodeId;
      remote.isDeleted = c->isDeleted;
      list.append(remote);
    }
    await(h.clients()->updateAllClients(list));
  }
  void download(const QString& customer) {
    download({h.server.organization().customerByOfflineId(customer)});
  }
  NetworkResult<Unit> resendClient(const QString& id) {
    return await(h.repository()->resendClient(id, SyncHarness::kPosId), 60s);
  }
  SyncBacklog backlog() { return await(appInjector().get<ISyncBacklogRepository>()->getBacklog()); }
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

TEST_F(SyncRepositoryTest, RefusedOrdersAreMarkedWithTheServersWordsAndThePassGoesOn) {
  const QString a = h.addOrder(1, 120);
  const QString b = h.addOrder(1, 60);
  const QString shift = h.addShift(100, true);
  const QJsonArray body{QJsonObject{
      {"products",
       QJsonArray{QJsonObject{{"message", "Product not found"},
                              {"meta", QJsonObject{{"product_id", "9"}, {"order_offline_id", a}}}},
                  QJsonObject{{"message", "no meta"}}}}}};
  h.server.addFault(FakeEndpoint::ordersUpload, {FakeReply::json(body, 400), 0ms, false, 1});
  const auto pass = sync();
  ASSERT_TRUE(pass.isOk()) << pass.error().toString().toStdString();
  EXPECT_EQ(pass->refusedOrders, QStringList{a});
  EXPECT_EQ(h.count("SELECT invalidated FROM orders WHERE id = ?", {a}), 1);
  EXPECT_EQ(h.scalar("SELECT refusal_reason FROM orders WHERE id = ?", {a}).toString(),
            "Product not found");
  // The other order went again at once, and the rest of the pass ran.
  EXPECT_EQ(lastUpload(FakeEndpoint::ordersUpload).size(), 1);
  EXPECT_GT(h.count("SELECT external_id FROM orders WHERE id = ?", {b}), 0);
  EXPECT_EQ(h.server.countOf(FakeEndpoint::checkUpdates), 1);
  EXPECT_TRUE(h.server.organization().shifts.contains(shift));
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(h.server.countOf(FakeEndpoint::ordersUpload), 2) << "A is no longer sent";

  // A server failing every request is no refusal, whatever it names: nothing is marked, and the
  // pass ends there.
  const QString c = h.addOrder(1, 30);
  h.server.addFault(
      FakeEndpoint::ordersUpload,
      {FakeReply::json(QJsonArray{QJsonObject{
                           {"products", QJsonArray{QJsonObject{
                                            {"meta", QJsonObject{{"order_offline_id", c}}}}}}}},
                       500)});
  EXPECT_TRUE(sync().hasError());
  h.server.clearFaults();
  EXPECT_EQ(h.count("SELECT invalidated + unconfirmed_uploads FROM orders WHERE id = ?", {c}), 0);
  // One refusal that names nothing is not enough to mark the order: it goes again alone.
  h.server.addFault(FakeEndpoint::ordersUpload,
                    {FakeReply::detail(400, "Try again"), 0ms, false, 1});
  const auto again = sync();
  ASSERT_TRUE(again.isOk());
  EXPECT_TRUE(again->refusedOrders.isEmpty());
  EXPECT_GT(h.count("SELECT external_id FROM orders WHERE id = ?", {c}), 0);
}

// Orders and customers the server refuses without saying which: the pass finds them, marks
// them and goes on, whatever the shape of the refusal.
class SyncRefusalWordingTest : public SyncRepositoryTest,
                               public ::testing::WithParamInterface<FakeRefusal> {};

TEST_P(SyncRefusalWordingTest, OneRecordTheServerWillNotTakeHoldsBackNothingElse) {
  h.server.refusalWording = GetParam();
  const QString badCustomer = h.addCustomer("Refused");
  h.topUp(badCustomer, 50.0);
  const QString held = h.sell(badCustomer, {{1, 20.0}});
  QStringList customers, orders;
  for (int i = 0; i < 4; ++i) customers << h.addCustomer(QStringLiteral("C%1").arg(i));
  for (int i = 0; i < 9; ++i) orders << h.addOrder(1, 100 - i, i % 2 ? std::optional(customers[i % 4]) : std::nullopt);
  const QString badOrder = orders[5];
  h.server.refuseCustomer = [&](const QString& id) { return id == badCustomer; };
  h.server.refuseOrder = [&](const QString& id) { return id == badOrder; };
  const QString shift = h.addShift(100, true);
  const QString badShift = h.addShift(50, false);
  h.server.refuseShift = [&](const QString& id) { return id == badShift; };

  const auto pass = sync();
  ASSERT_TRUE(pass.isOk()) << pass.error().toString().toStdString();
  EXPECT_EQ(pass->refusedClients, QStringList{badCustomer});
  EXPECT_EQ(pass->refusedOrders, QStringList{badOrder});
  EXPECT_EQ(pass->refusedShifts, QStringList{badShift});
  auto& org = h.server.organization();
  for (const auto& id : customers) EXPECT_EQ(org.customerByOfflineId(id)->receipts, 1);
  for (const auto& id : orders)
    if (id != badOrder) EXPECT_EQ(org.orders.value(id).receipts, 1);
  EXPECT_FALSE(org.customerByOfflineId(badCustomer));
  EXPECT_FALSE(org.orders.contains(badOrder));
  EXPECT_FALSE(org.orders.contains(held));
  EXPECT_EQ(h.server.countOf(FakeEndpoint::checkUpdates), 1);
  EXPECT_TRUE(org.shifts.contains(shift));
  EXPECT_FALSE(org.shifts.contains(badShift));
  // Found in halves: a few requests, not one per record.
  EXPECT_LE(h.server.countOf(FakeEndpoint::ordersUpload), 10);

  // Marked, visible with what they hold back, and not sent again by the next pass.
  const auto seen = backlog();
  ASSERT_EQ(seen.refusedClients.size(), 1);
  EXPECT_EQ(seen.refusedClients[0].client.id, badCustomer);
  EXPECT_EQ(seen.refusedClients[0].unsentAmount, 50.0);
  EXPECT_EQ(seen.refusedClients[0].heldOrders, QStringList{held});
  ASSERT_EQ(seen.refusedOrders.size(), 1);
  EXPECT_EQ(seen.refusedOrders[0].order.id, badOrder);
  EXPECT_EQ(seen.refusedOrders[0].reason,
            GetParam() == FakeRefusal::plainText ? "Bad Request" : "Order validation failed");
  ASSERT_EQ(seen.refusedShifts.size(), 1);
  EXPECT_EQ(seen.refusedShifts[0].shift.id, badShift);
  const int uploads = h.server.countOf(FakeEndpoint::ordersUpload) +
                      h.server.countOf(FakeEndpoint::customersUpload) +
                      h.server.countOf(FakeEndpoint::shiftsUpload);
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(h.server.countOf(FakeEndpoint::ordersUpload) +
                h.server.countOf(FakeEndpoint::customersUpload) +
                h.server.countOf(FakeEndpoint::shiftsUpload),
            uploads);
}

INSTANTIATE_TEST_SUITE_P(EveryWording, SyncRefusalWordingTest,
                         ::testing::Values(FakeRefusal::naming, FakeRefusal::unnamedList,
                                           FakeRefusal::detailObject, FakeRefusal::plainText));

TEST(SyncRefusalSearch, AFailureInTheMiddleEndsThePassAndTheNextOneFinishesIt) {
  // Six orders, the second of which the server refuses without naming it. The search sends
  // [0-5], [] (does it take requests at all? yes), [0-2], [0] (taken), [1-2], [1] (refused
  // alone), [2] (taken: [1] is marked), then [3-5].
  struct Case {
    const char* what;
    int failingUpload;
    FakeFault fault;
    int markedByTheFailedPass;
  } cases[] = {
      {"the server fails once the refused order is marked", 8,
       {FakeReply::detail(500, "Server error")}, 1},
      {"an answer lost after the server took the orders", 4,
       {std::nullopt, 0ms, false, 1, {}, true}, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    SyncHarness h;
    h.server.refusalWording = FakeRefusal::unnamedList;
    QStringList orders;
    for (int i = 0; i < 6; ++i) orders << h.addOrder(1, 100 - i);
    const QString bad = orders[1];
    h.server.refuseOrder = [&](const QString& id) { return id == bad; };
    int uploads = 0;
    // From that upload on, for the rest of the pass.
    c.fault.when = [&](const FakeRequest&) { return ++uploads >= c.failingUpload; };
    h.server.addFault(FakeEndpoint::ordersUpload, c.fault);
    auto sync = [&] { return h.sync(); };
    EXPECT_TRUE(sync().hasError());
    h.server.clearFaults();
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders WHERE invalidated = 1"), c.markedByTheFailedPass);
    const auto next = sync();
    ASSERT_TRUE(next.isOk()) << next.error().toString().toStdString();
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders WHERE invalidated = 1 AND id = ?", {bad}), 1);
    auto& org = h.server.organization();
    EXPECT_EQ(org.orders.size(), 5);
    for (const auto& id : orders) {
      if (id == bad) continue;
      ASSERT_TRUE(org.orders.contains(id));
      EXPECT_EQ(h.count("SELECT external_id FROM orders WHERE id = ?", {id}), org.orders[id].id);
    }
  }
}

// What a pass refused reaches its outcome, to be told, however the pass then ends: the failure
// is in the outcome too, and a later pass, which sends those records no more, tells nothing.
TEST(SyncRefusalsTold, WhatAPassRefusedIsInItsOutcomeHoweverItEnds) {
  struct Case {
    const char* what;
    QString endpoint;
    // The orders' upload fails only after its first request, which names the refused order.
    bool afterTheFirst;
  } cases[] = {
      {"the orders' upload fails", FakeEndpoint::ordersUpload, true},
      {"the update check fails", FakeEndpoint::checkUpdates, false},
      {"the catalogue download fails", FakeEndpoint::products, false},
      {"the shifts' upload fails", FakeEndpoint::shiftsUpload, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SyncHarness h;
    const QString customer = h.addCustomer("Refused");
    const QString order = h.addOrder(1, 50);
    h.addOrder(1, 40);
    h.addShift(100, true);
    h.server.refuseCustomer = [&](const QString& id) { return id == customer; };
    h.server.refuseOrder = [&](const QString& id) { return id == order; };
    h.server.organization().products[0].updatedAt = QDateTime::currentDateTime().addSecs(60);
    int requests = 0;
    h.server.addFault(c.endpoint, {FakeReply::detail(503, "Busy"), 0ms, false, -1,
                                   [&](const FakeRequest&) {
                                     return ++requests > (c.afterTheFirst ? 1 : 0);
                                   }});
    const SyncOutcome failed = h.pass();
    ASSERT_TRUE(failed.failed());
    EXPECT_EQ(failed.failure->message(),
              BadRequestException(QJsonObject{{"detail", "Busy"}}, 503).message());
    EXPECT_EQ(failed.refusedClients, QStringList{customer});
    EXPECT_EQ(failed.refusedOrders, QStringList{order});
    h.server.clearFaults();
    const SyncOutcome next = h.pass();
    EXPECT_FALSE(next.failed()) << next.failure->message().toStdString();
    EXPECT_FALSE(next.refusedAny());
  }
}

TEST_F(SyncRepositoryTest, AFailedCheckKeepsWhatWentUpAndAllZeroDownloadsNothing) {
  const QString customer = h.addCustomer("Rustam");
  const QString order = h.addOrder(1, 10);
  h.server.addFault(FakeEndpoint::checkUpdates, {FakeReply::detail(503, "Busy"), 0ms, false, 1});
  const auto failed = sync();
  ASSERT_TRUE(failed.hasError());
  EXPECT_EQ(failed.error().message(),
            BadRequestException(QJsonObject{{"detail", "Busy"}}, 503).message());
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

// The back office stops honouring the access token before a pass that uploads and downloads:
// the first request meets 401 and refreshes the pair; every later request of the pass goes with
// the new token, none meets 401 again.
TEST_F(SyncRepositoryTest, APassWhoseTokenWasRevokedRefreshesItOnce) {
  h.addCustomer("Rustam");
  h.addOrder(1, 10);
  h.addShift(100, true);
  auto& org = h.server.organization();
  for (auto* stamp : {&org.products[0].updatedAt, &org.customers[0].updatedAt})
    *stamp = QDateTime::currentDateTime().addSecs(60);
  h.server.expireAccessTokens();
  const auto pass = sync();
  ASSERT_TRUE(pass.isOk()) << pass.error().toString().toStdString();
  EXPECT_EQ(h.server.countOf(FakeBackOffice::kRefreshPath), 1);
  const QString fresh = *h.api.peek("accessToken");
  QStringList withTheOldToken, downloads;
  for (const auto& r : h.server.requests()) {
    if (r.path.contains("/account/")) continue;
    if (r.bearer() != fresh) withTheOldToken << r.path;
    if (r.method == "GET") downloads << r.path;
  }
  EXPECT_EQ(withTheOldToken.size(), 1) << withTheOldToken.join(", ").toStdString();
  EXPECT_EQ(h.server.countOf(FakeEndpoint::checkUpdates), 1);
  EXPECT_GE(downloads.size(), 3) << "the check, the products and the customers";
}

TEST_F(SyncRepositoryTest, CustomerAnswersGiveTheBarcodeTheServerHoldsEvenWhenNone) {
  const QString customer = h.addCustomer("Madina");
  const QString other = h.addCustomer("Timur");
  h.scalar("UPDATE clients SET barcode_id = 'LOCAL-1' WHERE id = ?", {customer});
  h.server.addFault(
      FakeEndpoint::customersUpload,
      {FakeReply::json(QJsonArray{QJsonObject{{"id", 41}, {"offline_id", customer}},
                                  QJsonObject{{"id", 42}, {"offline_id", other},
                                              {"barcode_id", "S-2"}}},
                       201),
       0ms, false, 1});
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(h.scalar("SELECT barcode_id FROM clients WHERE id = ?", {customer}).toString(), "")
      << "a card the server does not hold no longer finds the customer";
  EXPECT_EQ(h.count("SELECT external_id FROM clients WHERE id = ?", {customer}), 41);
  EXPECT_EQ(h.scalar("SELECT barcode_id FROM clients WHERE id = ?", {other}).toString(), "S-2");
}

TEST_F(SyncRepositoryTest, ARefusedCustomerIsKeptMarkedUntilAResendIsTaken) {
  const QString refused = h.addCustomer("Refused");
  const QString fine = h.addCustomer("Fine");
  h.topUp(refused, 30.0);
  const QString order = h.sell(refused, {{0, 10.0}});
  h.server.refuseCustomer = [&](const QString& id) { return id == refused; };
  LogCapture log;
  ASSERT_TRUE(sync().isOk());
  EXPECT_TRUE(h.server.organization().customerByOfflineId(fine));
  EXPECT_EQ(h.count("SELECT synced FROM clients WHERE id = ?", {fine}), 1);
  EXPECT_EQ(h.scalar("SELECT refusal_reason FROM clients WHERE id = ?", {refused}).toString(),
            "Client validation failed");
  EXPECT_TRUE(log.contains(refused));
  const auto seen = backlog();
  ASSERT_EQ(seen.refusedClients.size(), 1);
  EXPECT_EQ(seen.refusedClients[0].heldOrders, QStringList{order});
  EXPECT_EQ(seen.refusedClients[0].unsentEntries, 1);
  EXPECT_FALSE(seen.isEmpty());

  // Still refused: the resend says so and the customer stays marked.
  const auto failed = resendClient(refused);
  ASSERT_TRUE(failed.hasError());
  EXPECT_EQ(failed.error().typeName(), "BadRequestException");
  EXPECT_EQ(backlog().refusedClients.size(), 1);
  // Taken: the mark goes, and the next pass sends the orders it held back.
  h.server.refuseCustomer = nullptr;
  ASSERT_TRUE(resendClient(refused).isOk());
  EXPECT_TRUE(h.scalar("SELECT refusal_reason FROM clients WHERE id = ?", {refused}).isNull());
  ASSERT_TRUE(sync().isOk());
  auto& org = h.server.organization();
  const auto* onServer = org.customerByOfflineId(refused);
  ASSERT_TRUE(onServer);
  EXPECT_EQ(org.orders.value(order).body.value("client_id").toInteger(), onServer->id);
  EXPECT_EQ(org.balanceOf(*onServer), 20.0);
  EXPECT_TRUE(backlog().isEmpty());
  S::load(QStringLiteral("en"));
  EXPECT_EQ(resendClient("nobody").error().message(), S::current().clientNotFound());
}

TEST_F(SyncRepositoryTest, MoneyForACustomerDeletedOnTheServerIsSentOrShownAsNotSent) {
  for (const bool refuses : {false, true}) {
    SCOPED_TRACE(refuses ? "the server refuses it" : "the server takes it");
    const QString customer = h.addCustomer("Gone");
    ASSERT_TRUE(sync().isOk());
    h.topUp(customer, 50.0);
    auto* onServer = h.server.organization().customerByOfflineId(customer);
    onServer->isDeleted = true;
    onServer->updatedAt = QDateTime::currentDateTime();
    h.server.refuseDeletedCustomers = refuses;
    // "Sync Clients" brings the deletion before the next pass.
    download(customer);
    EXPECT_EQ(h.count("SELECT is_deleted FROM clients WHERE id = ?", {customer}), 1);
    ASSERT_TRUE(sync().isOk());
    ASSERT_TRUE(sync().isOk());
    if (!refuses) {
      EXPECT_EQ(onServer->history.size(), 1) << "the top-up reached the server";
      EXPECT_TRUE(onServer->isDeleted);
      EXPECT_EQ(h.count("SELECT COUNT(*) FROM client_transactions WHERE client_id = ? AND "
                        "synced = 0",
                        {customer}),
                0);
    } else {
      EXPECT_TRUE(onServer->history.isEmpty());
      // Not sent, and said so: the deleted customer is listed with the money it holds.
      const auto seen = backlog();
      ASSERT_EQ(seen.refusedClients.size(), 1);
      EXPECT_EQ(seen.refusedClients[0].client.id, customer);
      EXPECT_TRUE(seen.refusedClients[0].client.isDeleted);
      EXPECT_EQ(seen.refusedClients[0].reason, "Client is deleted");
      EXPECT_EQ(seen.refusedClients[0].unsentAmount, 50.0);
    }
  }
}

TEST_F(SyncRepositoryTest, ADownloadedCustomerChangedHereStaysOneCustomerThere) {
  auto& org = h.server.organization();
  const FakeCustomer* theirs = &org.customers[0];
  download(QList<const FakeCustomer*>{theirs});
  const QString local = QStringLiteral("reversed_%1").arg(theirs->id);
  const double before = org.balanceOf(*theirs);
  const qsizetype count = org.customers.size();
  h.topUp(local, 25.0);
  auto row = await(h.clients()->getClientById(local));
  ASSERT_TRUE(row);
  await(h.clients()->updateClient(row->withLastName("Edited")));
  const QString order = h.sell(local, {{0, 5.0}});
  ASSERT_TRUE(sync().isOk());
  h.topUp(local, -10.0);
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(org.customers.size(), count) << "no second record of the same customer";
  theirs = org.customerById(theirs->id);
  EXPECT_EQ(theirs->lastName, "Edited");
  EXPECT_EQ(theirs->history.size(), 2);
  EXPECT_EQ(org.orders.value(order).body.value("client_id").toInteger(), theirs->id);
  EXPECT_NEAR(org.balanceOf(*theirs), before + 25.0 - 5.0 - 10.0, 1e-9);
  EXPECT_NEAR(localBalance(local), org.balanceOf(*theirs), 1e-9);
}

// The back office takes customers but answers without a usable id for them: nothing of theirs
// counts as taken until an answer gives the id.
struct UnusableCustomerId {
  const char* name;
  QJsonValue id;
};
void PrintTo(const UnusableCustomerId& c, std::ostream* os) { *os << c.name; }

class SyncCustomerIdTest : public SyncRepositoryTest,
                           public ::testing::WithParamInterface<UnusableCustomerId> {};

TEST_P(SyncCustomerIdTest, AnAnswerWithoutTheIdConfirmsNothingAndTheCustomerGoesAgain) {
  auto& org = h.server.organization();
  const QString made = h.addCustomer("Made");
  h.topUp(made, 40.0);
  const QString madeOrder = h.sell(made, {{0, 15.0}});
  const qint64 theirId = org.customers[0].id;
  download(QList<const FakeCustomer*>{&org.customers[0]});
  const QString downloaded = QStringLiteral("reversed_%1").arg(theirId);
  h.topUp(downloaded, 25.0);
  const QString theirOrder = h.sell(downloaded, {{1, 10.0}});
  const QString fine = h.addCustomer("Fine");
  // The back office lists no changes (as one that does not count this terminal's own uploads
  // would): no download comes to mend what the answers left.
  h.api.put("lastSyncDate", formatIsoLocal(QDateTime::currentDateTime().addSecs(5)));
  h.server.idInAnswer = [&](FakeRecord kind, const QString& id) -> std::optional<QJsonValue> {
    if (kind == FakeRecord::customer && (id == made || id == downloaded)) return GetParam().id;
    return std::nullopt;
  };
  LogCapture log;
  const auto pass = sync();
  ASSERT_TRUE(pass.isOk()) << pass.error().toString().toStdString();
  auto stored = [&](const QString& id) {
    return std::pair(h.count("SELECT external_id FROM clients WHERE id = ?", {id}),
                     h.count("SELECT synced FROM clients WHERE id = ?", {id}));
  };
  EXPECT_EQ(stored(made), std::pair(qint64(0), qint64(0)));
  EXPECT_EQ(stored(downloaded), std::pair(theirId, qint64(0))) << "its known id kept";
  EXPECT_EQ(stored(fine), std::pair(org.customerByOfflineId(fine)->id, qint64(1)));
  // Logged by name, so that the cause can be found.
  for (const auto& id : {made, downloaded})
    EXPECT_EQ(log.lines().filter(id).filter("usable id").size(), 1) << id.toStdString();
  // The order waits for its customer's id; the downloaded customer's goes with the one known.
  EXPECT_FALSE(org.orders.contains(madeOrder));
  EXPECT_EQ(org.orders.value(theirOrder).body.value("client_id").toInteger(), theirId);

  h.server.idInAnswer = nullptr;
  ASSERT_TRUE(sync().isOk());
  const auto* remote = org.customerByOfflineId(made);
  ASSERT_TRUE(remote);
  EXPECT_EQ(remote->receipts, 2);
  EXPECT_EQ(stored(made), std::pair(remote->id, qint64(1)));
  EXPECT_EQ(stored(downloaded), std::pair(theirId, qint64(1)));
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM client_transactions WHERE synced = 0 AND order_id IS "
                    "NULL"),
            0);
  EXPECT_EQ(org.orders.value(madeOrder).body.value("client_id").toInteger(), remote->id);
  const auto* theirs = org.customerById(theirId);
  EXPECT_EQ(remote->history.size(), 1) << "the top-up once there";
  EXPECT_EQ(theirs->history.size(), 1) << "the top-up once there";
  EXPECT_NEAR(localBalance(made), org.balanceOf(*remote), 1e-9);
  EXPECT_NEAR(localBalance(downloaded), org.balanceOf(*theirs), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    EveryForm, SyncCustomerIdTest,
    ::testing::Values(UnusableCustomerId{"Missing", QJsonValue(QJsonValue::Undefined)},
                      UnusableCustomerId{"Null", QJsonValue(QJsonValue::Null)},
                      UnusableCustomerId{"Zero", QJsonValue(0)}),
    [](const auto& info) { return std::string(info.param.name); });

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
  ASSERT_FALSE(await(std::move(pass)).failed());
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
  ASSERT_FALSE(await(std::move(pass)).failed());
  EXPECT_FALSE(h.server.organization().orders.contains(first));
  EXPECT_FALSE(h.server.organization().orders.contains(second));
  for (const auto& order : h.server.organization().orders)
    EXPECT_GT(order.body.value("client_id").toInteger(), 0);
  h.server.refuseCustomer = nullptr;
  ASSERT_TRUE(resendClient(refused).isOk());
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

// A record listed as not taken while its customer's balance comes down from the back office.
// One the back office may hold (it failed it after taking it, answered a conflict, failed a
// refund, took a refused order sent again whose answer never came or that was refunded on its
// way; or a top-up it failed after taking it) leaves the customer unreconciled: no correction
// counts its money twice. One
// it refused holds none of its money there: the balance is reconciled without it. Sent again
// and taken, both agree, and no correction was ever written.
enum class Listing {
  failedAfterTaken,
  refundFailed,
  refused,
  refusedResentUnanswered,
  refusedRefundedWhileResent,
  topUp
};
struct ListedMoney {
  const char* name;
  Listing how;
  int status;     // what the back office fails the record with, if it does
  double there;   // the back office's balance while the record is listed
  double here;    // the till's, before and after the download
  double sentAgain;  // both, once the record is sent again and taken
};
void PrintTo(const ListedMoney& c, std::ostream* os) { *os << c.name; }

class SyncListedMoneyTest : public SyncRepositoryTest,
                            public ::testing::WithParamInterface<ListedMoney> {};

TEST_P(SyncListedMoneyTest, NoDownloadCountsTheMoneyOfAListedRecordTwice) {
  const ListedMoney c = GetParam();
  const QString customer = h.addCustomer("Karim");
  h.topUp(customer, 100.0);
  ASSERT_TRUE(sync().isOk());
  QString record;
  int failWith = 0;
  bool refuse = false;
  h.server.failRecord = [&](FakeRecord, const QString& id) -> std::optional<int> {
    if (failWith == 0 || id != record) return std::nullopt;
    return failWith;
  };
  h.server.refuseOrder = [&](const QString& id) { return refuse && id == record; };
  // Taken there, with the answer lost on its way back.
  const FakeFault answerLost{std::nullopt, 0ms, false, 1, {}, true};
  switch (c.how) {
    case Listing::failedAfterTaken:
      record = h.sell(customer, {{0, 30.0}});
      h.server.addFault(FakeEndpoint::ordersUpload, answerLost);
      ASSERT_TRUE(sync().hasError());
      break;
    case Listing::refundFailed:
      record = h.sell(customer, {{0, 30.0}});
      ASSERT_TRUE(sync().isOk());
      h.refund(record);
      break;
    case Listing::refused:
    case Listing::refusedResentUnanswered:
    case Listing::refusedRefundedWhileResent:
      record = h.sell(customer, {{0, 30.0}});
      refuse = true;
      break;
    case Listing::topUp:
      record = customer;
      h.topUp(customer, 50.0);
      h.server.addFault(FakeEndpoint::customersUpload, answerLost);
      ASSERT_TRUE(sync().hasError());
      break;
  }
  failWith = c.status;
  auto listed = [&] {
    const auto b = backlog();
    return std::any_of(b.refusedOrders.begin(), b.refusedOrders.end(),
                       [&](const auto& o) { return o.order.id == record; }) ||
           std::any_of(b.refusedClients.begin(), b.refusedClients.end(),
                       [&](const auto& k) { return k.client.id == record; });
  };
  for (int pass = 0; pass < 2 * kUnconfirmedUploadsLimit && !listed(); ++pass) h.pass();
  ASSERT_TRUE(listed());
  auto resend = [&] {
    return record == customer ? resendClient(record)
                              : await(h.repository()->resendOrder(record, SyncHarness::kPosId), 60s);
  };
  if (c.how == Listing::refusedResentUnanswered) {
    refuse = false;
    h.server.addFault(FakeEndpoint::ordersUpload, answerLost);
    ASSERT_TRUE(resend().hasError());
    ASSERT_TRUE(listed());
  }
  if (c.how == Listing::refusedRefundedWhileResent) {
    refuse = false;
    std::function<void()> release;
    h.server.addFault(FakeEndpoint::ordersUpload,
                      {std::nullopt, 0ms, false, 1, {}, false, [&](std::function<void()> send) {
                         release = std::move(send);
                       }});
    auto resending = h.repository()->resendOrder(record, SyncHarness::kPosId);
    ASSERT_TRUE(waitUntil([&] { return bool(release); }));
    h.refund(record);
    release();
    ASSERT_TRUE(await(std::move(resending)).hasError());
    ASSERT_TRUE(listed());
  }
  auto& org = h.server.organization();
  const auto* remote = org.customerByOfflineId(customer);
  auto corrections = [&] {
    return h.count("SELECT COUNT(*) FROM client_transactions WHERE client_id = ? AND "
                   "description = 'Balance sync from backend'",
                   {customer});
  };
  EXPECT_EQ(org.balanceOf(*remote), c.there);
  EXPECT_EQ(localBalance(customer), c.here);
  download(customer);
  EXPECT_EQ(localBalance(customer), c.here) << "the balance the cashier sees";
  EXPECT_EQ(corrections(), 0);

  failWith = 0;
  refuse = false;
  const auto sent = resend();
  ASSERT_TRUE(sent.isOk()) << sent.error().message().toStdString();
  ASSERT_TRUE(sync().isOk());
  download(customer);
  EXPECT_EQ(org.balanceOf(*remote), c.sentAgain);
  EXPECT_EQ(localBalance(customer), c.sentAgain);
  EXPECT_EQ(corrections(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryListing, SyncListedMoneyTest,
    ::testing::Values(
        ListedMoney{"SaleFailedAfterItWasTaken", Listing::failedAfterTaken, 500, 70, 70, 70},
        ListedMoney{"SaleInConflictAfterItWasTaken", Listing::failedAfterTaken, 409, 70, 70, 70},
        ListedMoney{"RefundFailed", Listing::refundFailed, 500, 70, 100, 100},
        ListedMoney{"SaleRefused", Listing::refused, 0, 100, 70, 70},
        ListedMoney{"RefusedSaleSentAgainUnanswered", Listing::refusedResentUnanswered, 0, 70,
                    70, 70},
        ListedMoney{"RefusedSaleRefundedWhileSentAgain", Listing::refusedRefundedWhileResent, 0,
                    70, 100, 100},
        ListedMoney{"TopUpFailedAfterItWasTaken", Listing::topUp, 500, 150, 150, 150}),
    [](const auto& info) { return std::string(info.param.name); });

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
  h.server.idInAnswer = [&](FakeRecord, const QString& id) -> std::optional<QJsonValue> {
    if (!early.contains(id)) return std::nullopt;
    return QJsonValue(QJsonValue::Undefined);
  };
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(unsyncedOrders(), 50);
  const QString newer = h.addOrder(1, 5);
  ASSERT_TRUE(sync().isOk());
  const auto sent = lastUpload(FakeEndpoint::ordersUpload);
  EXPECT_EQ(sent.first().toObject().value("offline_id").toString(), newer);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders WHERE id = ? AND external_id > 0", {newer}), 1);
  h.server.idInAnswer = nullptr;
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
  h.server.addFault(FakeEndpoint::customersUpload, {FakeReply::detail(503, "Busy")});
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
  ASSERT_FALSE(await(std::move(first)).failed());
  ASSERT_FALSE(await(std::move(second)).failed());
  // The second pass started after the first ended: it found nothing left to send, and sent
  // nothing.
  EXPECT_EQ(h.server.countOf(FakeEndpoint::ordersUpload), 1);
  EXPECT_EQ(h.server.countOf(FakeEndpoint::checkUpdates), 2);
  EXPECT_EQ(h.server.organization().orders.size(), 1);
}

// What the log-out counts is what the uploads send: after a pass nothing counted is left but a
// shift still open, whose end is still to go up; and what they never send (an order without
// lines, a shift without its start or of staff the back office does not know as a cashier) is
// named with why, as is what waits for a refused customer, never counted and never silently
// left out.
TEST_F(SyncRepositoryTest, TheBacklogCountsWhatTheUploadsSendAndNamesWhatTheyNeverSend) {
  h.data.addStaff(2, QStringLiteral("Bob"), std::nullopt);
  const QString sold = h.addOrder(1, 60);
  const QString empty = h.addOrder(0, 50);
  const QString shift = h.addShift(100, true);
  const QString open = h.addShift(70, false);
  const QString unstarted = h.addShift(90, true);
  h.scalar("UPDATE sessions SET start_session_time = NULL WHERE id = ?", {unstarted});
  const QString bobs = h.addShift(80, false);
  h.scalar("UPDATE sessions SET staff_id = 2 WHERE id = ?", {bobs});
  const QString refused = h.addCustomer(QStringLiteral("Vera"));
  const QString held = h.addOrder(2, 40, refused);
  h.server.refuseCustomer = [&](const QString& id) { return id == refused; };

  const auto before = backlog();
  EXPECT_EQ(before.waitingOrders, 2) << "the sale and the one waiting for its new customer";
  EXPECT_EQ(before.waitingClients, 1);
  EXPECT_EQ(before.waitingShifts, 2);
  using Cause = LostRecord::Cause;
  const auto causes = [](const QList<LostRecord>& records) {
    QMap<QString, Cause> out;
    for (const auto& r : records) out.insert(r.id, r.cause);
    return out;
  };
  const QMap<QString, Cause> never{
      {empty, Cause::noLines}, {unstarted, Cause::noStart}, {bobs, Cause::notACashier}};
  EXPECT_EQ(causes(before.unsendable), never);
  EXPECT_EQ(causes(before.losses), never);

  ASSERT_TRUE(sync().isOk());
  ASSERT_TRUE(h.server.organization().shifts.contains(open));
  EXPECT_EQ(backlog().waiting(), 1) << "the open shift, there without its end";
  h.closeShift(open);
  ASSERT_TRUE(sync().isOk());
  const auto after = backlog();
  EXPECT_TRUE(after.nothingWaiting()) << valueText(after).toStdString();
  EXPECT_TRUE(h.server.organization().orders.contains(sold));
  EXPECT_TRUE(h.server.organization().shifts.contains(shift));
  auto lost = never;
  lost.insert(refused, Cause::refused);
  lost.insert(held, Cause::refusedCustomer);
  EXPECT_EQ(causes(after.losses), lost);
  for (const auto& record : after.losses) {
    if (record.id == held) {
      EXPECT_EQ(record.customer, "Vera Soak");
      EXPECT_EQ(record.amount, 20.0);
    }
    if (record.id == bobs) EXPECT_EQ(record.staff, "Bob Lee");
  }
}

// A wipe goes only when nothing waits to be sent and every record it would lose was agreed to,
// each by its id; otherwise it leaves every row and setting where it was.
// Records stamped with terminal 2 of the organisation, as a till set up there wrote them, never
// go up from terminal 1, periodically or sent again; from terminal 2 they do.
TEST_F(SyncRepositoryTest, RecordsMadeAtAnotherTerminalGoOnlyThere) {
  S::load(QStringLiteral("en"));
  const QString customer = h.addCustomer("Olga");
  h.topUp(customer, 40.0);
  const QString order = h.addOrder(1, 60);
  const QString shift = h.addShift(3600, true);
  for (const char* table : {"orders", "clients", "client_transactions", "sessions"})
    h.scalar(QStringLiteral("UPDATE %1 SET pos_terminal_id = 2").arg(QLatin1String(table)));
  const auto uploads = [&] {
    return h.server.countOf(FakeEndpoint::ordersUpload) +
           h.server.countOf(FakeEndpoint::customersUpload) +
           h.server.countOf(FakeEndpoint::shiftsUpload);
  };
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(uploads(), 0);
  auto repository = h.repository();
  for (const auto& resent :
       {await(repository->resendOrder(order, SyncHarness::kPosId), 60s), resendClient(customer),
        await(repository->resendShift(shift, SyncHarness::kPosId), 60s)}) {
    ASSERT_TRUE(resent.hasError());
    EXPECT_EQ(resent.error().message(), S::current().recordOfAnotherTill());
  }
  EXPECT_EQ(uploads(), 0);

  const auto there = await(repository->syncAndUpdate(std::nullopt, 2), 60s);
  EXPECT_FALSE(there.failed()) << there.toString().toStdString();
  const auto& org = h.server.organization();
  EXPECT_EQ(org.orders.value(order).terminalId, 2);
  EXPECT_EQ(org.shifts.value(shift).terminalId, 2);
  ASSERT_NE(h.server.organization().customerByOfflineId(customer), nullptr);
  EXPECT_EQ(h.server.organization().customerByOfflineId(customer)->history.size(), 1);
}

TEST_F(SyncRepositoryTest, AWipeLosesOnlyTheRecordsAgreedToByName) {
  h.api.put("language", "uz");
  const QString refused = h.addOrder(1, 60);
  h.server.refuseOrder = [&](const QString& id) { return id == refused; };
  ASSERT_TRUE(sync().isOk());
  auto wipe = appInjector().get<TillWipe>();
  using Kind = TillWipeOutcome::Kind;
  QString waiting;
  struct Case {
    const char* name;
    QSet<QString> agreed;
    bool saleWaits;  // a sale made after the pass, not yet sent
  } cases[] = {
      // Only the refused sale is left, and it is not among what was agreed.
      {"nothing agreed", {}, false},
      {"another record agreed", {QStringLiteral("someone-else")}, false},
      // Everything named, but a sale could still be sent.
      {"a sale still waits", {refused}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.saleWaits && waiting.isEmpty()) waiting = h.addOrder(1, 10);
    QSet<QString> agreed = c.agreed;
    if (c.saleWaits) agreed.insert(waiting);
    const auto outcome = await(wipe->wipe(agreed));
    EXPECT_EQ(outcome.kind, Kind::recordsLeft);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders"), waiting.isEmpty() ? 1 : 2);
    EXPECT_TRUE(h.api.peek(StorageKeys::accessToken));
  }
  ASSERT_TRUE(sync().isOk());
  EXPECT_TRUE(h.server.organization().orders.contains(waiting));
  const auto outcome = await(wipe->wipe({refused}));
  EXPECT_TRUE(outcome.wiped()) << outcome.failure.toStdString();
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders"), 0);
  EXPECT_FALSE(h.api.peek(StorageKeys::accessToken));
  EXPECT_EQ(h.api.peek(StorageKeys::language), QStringLiteral("uz")) << "the person's, kept";
}

// A log-out does not empty the till under a pass: it waits for the pass under way to end and
// turns away every pass, resend and download that comes meanwhile, so that nothing downloaded
// or stamped lands in the emptied database or settings.
TEST_F(SyncRepositoryTest, AWipeWaitsForThePassUnderWayAndLetsNoOtherIn) {
  S::load(QStringLiteral("en"));
  // Unreadable: the pass asks for everything and writes the whole catalogue down.
  h.api.put(StorageKeys::lastSyncDate, QStringLiteral("soon"));
  std::function<void()> release;
  h.server.addFault(FakeEndpoint::checkUpdates,
                    {std::nullopt, 0ms, false, 1, {}, false,
                     [&](std::function<void()> send) { release = std::move(send); }});
  auto running = h.repository()->syncAndUpdate(std::nullopt, SyncHarness::kPosId);
  ASSERT_TRUE(waitUntil([&] { return bool(release); }));
  auto gate = appInjector().get<SyncGate>();
  auto wiping = appInjector().get<TillWipe>()->wipe({});
  EXPECT_TRUE(gate->isShut());

  const auto turnedAway = await(h.repository()->syncAndUpdate(std::nullopt, SyncHarness::kPosId));
  ASSERT_FALSE(turnedAway.failed());
  EXPECT_TRUE(turnedAway.turnedAway);
  for (const auto& other : {await(h.repository()->syncProducts(SyncHarness::kPosId)),
                            await(h.repository()->syncPriceTypes()),
                            await(h.repository()->resendOrder(QStringLiteral("x"), 1))}) {
    ASSERT_TRUE(other.hasError());
    EXPECT_EQ(other.error().message(), S::current().tillIsBeingLoggedOut());
  }
  EXPECT_EQ(h.server.countOf(FakeEndpoint::checkUpdates), 1);
  EXPECT_EQ(h.server.countOf(FakeEndpoint::products), 0);

  release();
  const auto passed = await(std::move(running));
  ASSERT_FALSE(passed.failed()) << passed.failure->toString().toStdString();
  EXPECT_FALSE(passed.turnedAway);
  EXPECT_GT(h.server.countOf(FakeEndpoint::products), 0) << "the pass downloaded the catalogue";
  const auto wiped = await(std::move(wiping));
  EXPECT_TRUE(wiped.wiped()) << wiped.failure.toStdString();
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM products"), 0);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM categories"), 0);
  EXPECT_FALSE(h.api.peek(StorageKeys::lastSyncDate));
  EXPECT_FALSE(h.api.peek(StorageKeys::accessToken));
  EXPECT_FALSE(gate->isShut()) << "open again for the next organisation";
}

}  // namespace
