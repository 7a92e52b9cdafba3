// What the synchronisation uploads of the orders and how it writes the server's answers back.
// ctest-label: integration
#include <gtest/gtest.h>

#include <QDateTime>
#include <QUuid>

#include "infrastructure/orders/order_dao.h"
#include "infrastructure/orders/orders_repository.h"
#include "support/async.h"
#include "support/sales_data.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using kelvu::test::await;

namespace {

// Inserts orders straight into a temporary database, so each test picks the exact state an order
// is in, then calls OrderDao and compares what it returns and what the rows hold afterwards. The
// upload queue is read with getUnSyncedOrders, and the server's answers go back through
// updateExternalIdsWithList for accepted orders and updateInvalidatedOrders for refused ones.
// Staff member 3 and product 7 must exist before an order is added, because the inserted rows
// refer to them.
class OrderUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data.addStaff(3);
    data.addProduct(7, 10.0, 1000.0);
  }

  // The defaults describe an order that is waiting for upload: it has a line, a cashier and no
  // external id, and is not refused. A test names the fields that differ.
  struct Spec {
    qint64 minutesAgo = 0;
    bool withLine = true;
    std::optional<qint64> externalId;
    bool invalidated = false;
    bool hidden = false;
    std::optional<qint64> staffId = 3;
  };
  // Writes an order directly; gives its id.
  QString add(const Spec& s) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    await(data.db->run([&](db::Connection& c) {
      const qint64 date = QDateTime::currentSecsSinceEpoch() - s.minutesAgo * 60;
      // The cart number is raised for each order because a cart can have one order. The line below
      // reuses m_cart without raising it, so both rows name the same cart.
      c.execute(
          "INSERT INTO orders (id, cart_id, staff_id, total_price, total_price_without_discount,"
          " date, external_id, invalidated, is_hidden) VALUES (?, ?, ?, 10, 10, ?, ?, ?, ?)",
          {id, ++m_cart, s.staffId ? QVariant(*s.staffId) : QVariant(), date,
           s.externalId ? QVariant(*s.externalId) : QVariant(), s.invalidated ? 1 : 0,
           s.hidden ? 1 : 0});
      if (s.withLine)
        c.execute(
            "INSERT INTO orders_products (cart_id, product_id, product_price, product_name,"
            " quantity, order_id, date) VALUES (?, 7, 10, 'P', 1, ?, ?)",
            {m_cart, id, date});
    }));
    return id;
  }
  // The id must exist, since the result of selectOne is dereferenced unchecked.
  Order row(const QString& id) {
    return await(data.db->run([&](db::Connection& c) {
      return Order::fromRow(*c.selectOne("SELECT * FROM orders WHERE id = ?", {id}));
    }));
  }
  static QStringList ids(const QList<OrderWithDetails>& orders) {
    QStringList out;
    for (const auto& o : orders) out << o.order.id;
    return out;
  }

  test::SalesData data;
  // Built from data.db, so it has to stay declared after data.
  OrderDao dao{data.db};
  qint64 m_cart = 0;
};

TEST_F(OrderUploadTest, FiftyOldestPendingOrdersWithLines) {
  QStringList expected;
  // Older than every other order, but without lines: never uploaded, never in the way.
  for (int i = 0; i < 3; ++i) add({.minutesAgo = 10000 + i, .withLine = false});
  // These two are older than the sixty below and have lines, so an external id or a refusal alone
  // must keep them out.
  add({.minutesAgo = 9000, .externalId = 5});
  add({.minutesAgo = 9000, .invalidated = true});
  // Added from 1000 down to 941 minutes ago, oldest first. The first fifty, 1000 to 951, fill the
  // batch in that order.
  for (int i = 0; i < 60; ++i) {
    const QString id = add({.minutesAgo = 1000 - i});
    if (i < 50) expected << id;
  }
  const auto pending = await(dao.getUnSyncedOrders(test::kTestTill));
  EXPECT_EQ(ids(pending), expected);
  ASSERT_FALSE(pending.isEmpty());
  EXPECT_EQ(pending[0].products.size(), 1);
  ASSERT_TRUE(pending[0].cashier);
  EXPECT_EQ(pending[0].cashier->id, 3);
  EXPECT_FALSE(pending[0].salesman);
  EXPECT_FALSE(pending[0].client);
}

TEST_F(OrderUploadTest, RefundedAndCashierlessOrdersAreUploadedAgain) {
  OrdersRepository repo(data.db, std::make_shared<OrdersDao>(data.db));
  const QString refunded = add({.minutesAgo = 30, .externalId = 77});
  // The refund clears external id 77, which puts the order back among the pending ones.
  await(repo.refundOrder(refunded));
  data.addStaff(4);
  const QString orphan = add({.minutesAgo = 20, .staffId = 4});
  await(
      data.db->run([](db::Connection& c) { c.execute("DELETE FROM staff_members WHERE id = 4"); }));

  const auto pending = await(dao.getUnSyncedOrders(test::kTestTill));
  // Sorted by the date of sale: 30 minutes ago comes before 20, although the refund happened just
  // now.
  ASSERT_EQ(ids(pending), (QStringList{refunded, orphan}));
  EXPECT_TRUE(pending[0].order.isRefunded);
  EXPECT_TRUE(pending[0].order.refundDateTime);
  EXPECT_FALSE(pending[1].cashier);
  EXPECT_FALSE(pending[1].order.staffId);
}

TEST_F(OrderUploadTest, ServerIdsAreWrittenOnlyWhenTheAnswerHasOne) {
  const QString a = add({.invalidated = true, .hidden = true});
  const QString b = add({.minutesAgo = 5});
  const QString untouched = add({.minutesAgo = 10, .hidden = true});
  const Order before = row(untouched);

  ASSERT_EQ(await(dao.updateInvalidatedOrders({{a, "Refused"}})), 1);
  // The second list holds the orders that were sent. Id 502 names no order, 503 names one outside
  // that list, and -1 stands for an answer without an id.
  const AnswersStored stored = await(dao.updateExternalIdsWithList(
      {{501, a}, {502, "no-such-order"}, {503, untouched}, {-1, b}}, {row(a), row(b)}));
  EXPECT_EQ(stored.confirmed, QStringList{a});
  EXPECT_EQ(stored.unconfirmed, QStringList{b});
  const Order after = row(a);
  EXPECT_FALSE(after.refusalReason);
  EXPECT_EQ(after.externalId, 501);
  EXPECT_FALSE(after.invalidated);
  EXPECT_FALSE(after.isHidden);
  EXPECT_FALSE(row(b).externalId);
  EXPECT_EQ(row(untouched), before) << "named, but not sent";
  // The answer without an id leaves its order for the next pass, behind the others.
  EXPECT_EQ(ids(await(dao.getUnSyncedOrders(test::kTestTill))), (QStringList{untouched, b}));
  const QString newer = add({.minutesAgo = 1});
  // b is five minutes old and newer only one, yet b comes last: the unconfirmed upload moved it
  // behind.
  EXPECT_EQ(ids(await(dao.getUnSyncedOrders(test::kTestTill))), (QStringList{untouched, newer, b}));
}

TEST_F(OrderUploadTest, RejectedOrdersAreMarkedAndStayReadable) {
  const QString a = add({});
  // The result counts changed orders, so the unknown id adds nothing to it.
  EXPECT_EQ(await(dao.updateInvalidatedOrders({{a, "Product not found"}, {"no-such-order", ""}})),
            1);
  EXPECT_EQ(await(dao.updateInvalidatedOrders({})), 0);
  EXPECT_EQ(row(a).refusalReason, QStringLiteral("Product not found"));
  EXPECT_TRUE(await(dao.getUnSyncedOrders(test::kTestTill)).isEmpty());
  const auto read = await(dao.getOrderById(a));
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->order.invalidated);
  EXPECT_EQ(await(dao.getOrderWithDetails(read->order)), *read);
}

TEST_F(OrderUploadTest, OneOrderById) {
  EXPECT_FALSE(await(dao.getOrderById("no-such-order")));
  // An order without lines is kept out of the upload but can still be read by its id.
  const QString bare = add({.withLine = false});
  const auto read = await(dao.getOrderById(bare));
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->products.isEmpty());
  EXPECT_TRUE(read->payments.isEmpty());
}

}  // namespace
