// ctest-label: integration
// The resend of one order the server rejected, against the fake back office.

#include <gtest/gtest.h>

#include "application/order_resync/order_resync_action_bloc.h"
#include "generated/messages.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/sync_harness.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

// Gives each test a harness of its own, with the till's database and the fake server, and runs the
// real bloc between them. The tests compare the state the bloc ends in with the rows of the till
// and with what the server holds.
class OrderResyncTest : public ::testing::Test {
 protected:
  std::shared_ptr<OrderResyncActionBloc> makeBloc() {
    return std::make_shared<OrderResyncActionBloc>(h.repository());
  }
  // Sends the order again and waits for the outcome.
  OrderResyncActionState resend(const QString& orderId) {
    // A new bloc for each send: the outcome of an earlier one would end the wait below at once.
    auto bloc = makeBloc();
    bloc->resyncOrder(orderId, SyncHarness::kPosId);
    waitUntil([&] {
      return std::holds_alternative<order_resync_state::Success>(bloc->state()) ||
             std::holds_alternative<order_resync_state::Failed>(bloc->state());
    });
    // Should the wait give up, this is the state the bloc was stuck in, and the caller's
    // comparison fails on it.
    return bloc->state();
  }
  SyncHarness h;
};

TEST_F(OrderResyncTest, ARejectedOrderGoesAloneAndIsStoredBack) {
  const QString order = h.addOrder(2, 30);
  // Adds a second payment to the order's own, so the upload has to list two: this one appears as
  // 2:5, its method id and its amount, after 1:20.
  h.scalar(
      "INSERT INTO order_payment_methods (order_id, payment_method, payment_method_id, amount)"
      " VALUES (?, 'Card', 2, 5)",
      {order});
  h.scalar("UPDATE orders SET invalidated = 1, is_hidden = 1 WHERE id = ?", {order});
  EXPECT_EQ(resend(order), OrderResyncActionState(order_resync_state::Success{}));
  const auto sent = h.server.requestsTo(FakeEndpoint::ordersUpload).last().json().toArray();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].toObject().value("payment_method_id").toString(), "1:20,2:5")
      << "every payment with its amount";
  EXPECT_EQ(h.count("SELECT external_id FROM orders WHERE id = ?", {order}),
            h.server.organization().orders[order].id);
  // The two marks are added into one number, so 0 means that both are gone.
  EXPECT_EQ(h.count("SELECT invalidated + is_hidden FROM orders WHERE id = ?", {order}), 0);

  ASSERT_TRUE(h.sync().isOk());
  EXPECT_EQ(h.server.countOf(FakeEndpoint::ordersUpload), 1) << "the next pass has nothing to send";
  EXPECT_EQ(h.server.organization().orders[order].receipts, 1);
}

TEST_F(OrderResyncTest, WhatWasPaidFromTheBalanceReachesTheServerWithTheResend) {
  const QString customer = h.addCustomer("Aziza");
  h.topUp(customer, 100.0);
  ASSERT_TRUE(h.sync().isOk());
  // The payment of 30 under id 0 comes from the balance and the 20 does not: 100 - 30 = 70, which
  // the server and the till both have to show at the end.
  const QString order = h.sell(customer, {{1, 20.0}, {0, 30.0}});
  h.server.refuseOrder = [&](const QString& id) { return id == order; };
  // A refused order does not fail the pass: the sync is still ok, and the refusal shows only in
  // the order's mark.
  ASSERT_TRUE(h.sync().isOk());
  ASSERT_EQ(h.count("SELECT invalidated FROM orders WHERE id = ?", {order}), 1);
  h.server.refuseOrder = nullptr;
  EXPECT_EQ(resend(order), OrderResyncActionState(order_resync_state::Success{}));
  auto& org = h.server.organization();
  EXPECT_EQ(org.balanceOf(*org.customerByOfflineId(customer)), 70.0);
  // The till's balance is the sum of its transactions. Were the resend to book the payment a
  // second time, this would be 40.
  EXPECT_EQ(h.scalar("SELECT SUM(amount) FROM client_transactions WHERE client_id = ?", {customer})
                .toDouble(),
            70.0);
}

TEST_F(OrderResyncTest, FailuresLeaveTheOrderInvalidAndAreToldInTheCashiersWords) {
  S::load(QStringLiteral("ru"));
  EXPECT_EQ(resend("no-such-order"),
            OrderResyncActionState(order_resync_state::Failed{S::current().orderNotFound()}));
  EXPECT_EQ(S::current().orderNotFound(), "Заказ не найден");
  S::load(QStringLiteral("en"));

  const QString order = h.addOrder(1, 30);
  h.scalar("UPDATE orders SET invalidated = 1, refusal_reason = 'Before' WHERE id = ?", {order});
  // This rejection list holds no message to pick out, so the cashier is shown the body itself as
  // text, "[{products: []}]".
  h.server.addFault(
      FakeEndpoint::ordersUpload,
      {FakeReply::json(QJsonArray{QJsonObject{{"products", QJsonArray{}}}}, 400), 0ms, false, 1});
  const auto refused = [](const QString& words) {
    return S().statusRefused(400) + ". " + S().serverSaid(words);
  };
  EXPECT_EQ(resend(order),
            OrderResyncActionState(order_resync_state::Failed{refused("[{products: []}]")}));
  EXPECT_EQ(h.count("SELECT invalidated FROM orders WHERE id = ?", {order}), 1);
  // Refused again in words, as a first refusal is told: the words, never the raw list; the
  // order keeps them.
  h.server.refuseOrder = [&](const QString& id) { return id == order; };
  EXPECT_EQ(resend(order),
            OrderResyncActionState(order_resync_state::Failed{refused("Order validation failed")}));
  // The new words have replaced 'Before'. Only the server's part is stored, without the sentence
  // about status 400 that the cashier sees in front of it.
  EXPECT_EQ(h.scalar("SELECT refusal_reason FROM orders WHERE id = ?", {order}).toString(),
            "Order validation failed");
}

TEST_F(OrderResyncTest, AnAnswerWithoutTheServersIdIsNoSuccess) {
  const QString order = h.addOrder(1, 30);
  h.scalar("UPDATE orders SET invalidated = 1 WHERE id = ?", {order});
  // The server takes the order but its answer names no id: Undefined means that the value is not
  // there at all, where Null would be a value of its own.
  h.server.idInAnswer = [](FakeRecord, const QString&) -> std::optional<QJsonValue> {
    return QJsonValue(QJsonValue::Undefined);
  };
  S::load(QStringLiteral("en"));
  const auto failed = resend(order);
  ASSERT_TRUE(std::holds_alternative<order_resync_state::Failed>(failed));
  EXPECT_EQ(std::get<order_resync_state::Failed>(failed).errorMessage,
            S::current().orderNotTakenByServer());
  EXPECT_EQ(h.count("SELECT invalidated FROM orders WHERE id = ? AND external_id IS NULL", {order}),
            1)
      << "still marked, so that it can be sent again";
  h.server.idInAnswer = nullptr;
  // With an id in the answer the same order goes through, so the failed try has left nothing
  // behind that blocks it.
  EXPECT_EQ(resend(order), OrderResyncActionState(order_resync_state::Success{}));
}

TEST_F(OrderResyncTest, AnAnswerThatCouldNotBeStoredIsNoSuccess) {
  // Refunded while its resend was on the way: the server's answer was for the order as it was.
  const QString order = h.sell(std::nullopt, {{1, 40.0}});
  h.scalar("UPDATE orders SET invalidated = 1, refusal_reason = 'Refused' WHERE id = ?", {order});
  // The fault hands over the function that sends the answer and does not call it. Kept here, it
  // holds the answer back until release() is called, so the refund is certain to fall between
  // request and answer, with no delay to guess.
  std::function<void()> release;
  h.server.addFault(FakeEndpoint::ordersUpload,
                    {std::nullopt, 0ms, false, 1, {}, false, [&](std::function<void()> send) {
                       release = std::move(send);
                     }});
  S::load(QStringLiteral("en"));
  // resend() would wait for an outcome that cannot come before release(), so the bloc is driven by
  // hand here.
  auto bloc = makeBloc();
  bloc->resyncOrder(order, SyncHarness::kPosId);
  // `release` is filled only once the upload has reached the server. Refunding earlier would put
  // the refund into the upload, and there would be no change for the till to notice.
  ASSERT_TRUE(waitUntil([&] { return bool(release); }));
  h.refund(order);
  release();
  ASSERT_TRUE(waitUntil([&] { return !bloc->isLoading() && !bloc->errorMessage().isEmpty(); }));
  EXPECT_EQ(bloc->errorMessage(), S::current().orderChangedWhileSent());
  EXPECT_EQ(h.count("SELECT invalidated FROM orders WHERE id = ? AND external_id IS NULL", {order}),
            1)
      << "still marked, so that it can be sent again";
  // This upload carries the refund, so its answer fits the order as it is stored: the id is kept
  // and the old refusal reason is cleared.
  EXPECT_EQ(resend(order), OrderResyncActionState(order_resync_state::Success{}));
  const auto& onServer = h.server.organization().orders[order];
  EXPECT_FALSE(onServer.body.value("refund_datetime").isNull());
  EXPECT_EQ(h.count("SELECT external_id FROM orders WHERE id = ?", {order}), onServer.id);
  EXPECT_TRUE(h.scalar("SELECT refusal_reason FROM orders WHERE id = ?", {order}).isNull());
}

TEST_F(OrderResyncTest, ASecondTapWhileTheOrderIsOnItsWayIsDropped) {
  const QString order = h.addOrder(1, 30);
  h.scalar("UPDATE orders SET invalidated = 1 WHERE id = ?", {order});
  // The delayed answer leaves the first upload open long enough for the second tap to fall inside
  // it.
  h.server.addFault(FakeEndpoint::ordersUpload, {std::nullopt, 300ms, false, 1});
  auto bloc = makeBloc();
  bloc->resyncOrder(order, SyncHarness::kPosId);
  // The second tap has to come after the bloc has begun loading, as that is the state in which it
  // is dropped.
  ASSERT_TRUE(waitUntil([&] { return bloc->isLoading(); }));
  bloc->resyncOrder(order, SyncHarness::kPosId);
  ASSERT_TRUE(waitUntil([&] { return bloc->succeeded(); }));
  // The first success is not the end of the test: a second upload that was queued and not dropped
  // could still go out after it, so the requests are counted once everything is idle.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(h.server.countOf(FakeEndpoint::ordersUpload), 1);
}

// Nothing listens at the server's address: the server is out of reach, which is no fault of
// the till's network.
TEST(OrderResyncOffline, NoConnectionSaysSo) {
  SyncHarness h;
  h.api.config.apiEndpoint = "http://127.0.0.1:1/api/";  // nothing listens there
  // The order is not marked as invalidated here, and its upload is still tried.
  const QString order = h.addOrder(1, 30);
  auto bloc = std::make_shared<OrderResyncActionBloc>(h.repository());
  bloc->resyncOrder(order, SyncHarness::kPosId);
  // Waits for the message and not for a state: a till that cannot connect must end with words for
  // the cashier.
  ASSERT_TRUE(waitUntil([&] { return !bloc->errorMessage().isEmpty(); }));
  EXPECT_EQ(bloc->errorMessage(), ServerOutOfReachException().message());
}

}  // namespace
