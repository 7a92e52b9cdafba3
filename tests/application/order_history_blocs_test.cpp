// Stored orders after the sale over the real encrypted database: the cashier's recent history,
// one order's details and refund, and hiding a refused order.
// ctest-label: integration
#include <gtest/gtest.h>

#include <QDateTime>
#include <QUuid>

#include "application/order_history/order_detail_bloc.h"
#include "application/order_history/order_history_bloc.h"
#include "infrastructure/orders/orders_repository.h"
#include "infrastructure/staff/staff_repository.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"
#include "support/sales_data.h"

using namespace kelvu;
using test::waitUntil;

namespace {

// Gives a test its own database with staff 3 and 4, ten units of product 1 at 100, and one
// customer. The settings name staff 3 as the session cashier, so sales by staff 4 are somebody
// else's.
class OrderHistoryTest : public ::testing::Test {
 protected:
  test::SalesData data;
  std::shared_ptr<OrdersRepository> repo =
      std::make_shared<OrdersRepository>(data.db, std::make_shared<OrdersDao>(data.db));
  test::TestSettings settings = test::makeTestSettings({{"sessionUserId", "3"}});
  QString client;

  void SetUp() override {
    data.addStaff(3);
    data.addStaff(4);
    data.addProduct(1, 100, 10);
    client = data.addClient();
  }
  // A sale of two of product 1 by `staffId`, paid as given.
  QString sell(qint64 staffId, QList<std::pair<qint64, double>> payments = {{1, 200}},
               std::optional<QString> clientId = std::nullopt) {
    // A new cart for each sale, because the orders table refuses a second order for the same cart.
    const qint64 cart = data.addCart();
    data.addCartItem(cart, 1, 2);
    OrdersCompanion order;
    // The part after the last dash is the order number people see. The tests cut it out the same
    // way, with section('-', -1).
    order.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    order.cartId = cart;
    order.clientId = clientId;
    order.staffId = std::optional<qint64>(staffId);
    // The totals stay at 200, two units at 100, whatever payments are passed. The refund test
    // passes 500, and its ledger figures follow the payments, not this total.
    order.totalPrice = 200.0;
    order.totalPriceWithoutDiscount = 200.0;
    order.date = QDateTime::currentDateTime();
    OrdersProductsCompanion line;
    line.cartId = cart;
    line.productId = 1;
    line.productPrice = 100.0;
    line.customProductPrice = 0.0;
    line.productName = QStringLiteral("Tea");
    line.quantity = 2.0;
    line.date = QDateTime::currentDateTime();
    QList<OrderPaymentMethodsCompanion> rows;
    for (const auto& [id, amount] : payments) {
      OrderPaymentMethodsCompanion p;
      p.paymentMethod = QStringLiteral("Method");
      p.paymentMethodId = id;
      p.amount = amount;
      rows << p;
    }
    return test::await(repo->orderSubmitted(order, {line}, rows)).order.id;
  }
  // Writes straight to the database, past the repository, to give orders an age or a flag that a
  // fresh sale does not have.
  void exec(const QString& sql, const QVariantList& params) {
    test::await(data.db->run([&](db::Connection& c) { c.execute(sql, params); }));
  }
  // The bloc is already watching when it is returned, but its list arrives later, so callers wait
  // for loaded() first.
  std::shared_ptr<OrderHistoryBloc> history(test::TestSettings& s) {
    auto bloc = std::make_shared<OrderHistoryBloc>(repo, s.helper,
                                                   std::make_shared<StaffRepository>(data.db));
    bloc->startWatching();
    return bloc;
  }
  static QStringList ids(const OrderHistoryBloc& bloc) {
    QStringList out;
    for (int i = 0; i < bloc.orders()->rowCount(); ++i)
      out << bloc.orders()->value(i, "id").toString();
    return out;
  }
};

TEST_F(OrderHistoryTest, ListsTheCashiersRecentAndUnsentOrdersNewestFirst) {
  const QString recent = sell(3), old = sell(3), oldUnsent = sell(3), hidden = sell(3);
  // By another cashier, so it must not turn up in the list of staff 3.
  sell(4);
  // The date column holds seconds. At 25 hours old, the order that gets an external id drops out
  // of the list, while the one without an id stays in it.
  const qint64 dayAndHourAgo = QDateTime::currentSecsSinceEpoch() - 25 * 3600;
  exec("UPDATE orders SET date = ?, external_id = 77 WHERE id = ?", {dayAndHourAgo, old});
  exec("UPDATE orders SET date = ? WHERE id = ?", {dayAndHourAgo - 10, oldUnsent});
  exec("UPDATE orders SET is_hidden = 1 WHERE id = ?", {hidden});

  auto bloc = history(settings);
  ASSERT_TRUE(waitUntil([&] { return bloc->loaded(); }));
  // Two of the five sales remain. The others are old and already sent, hidden, or made by staff 4.
  EXPECT_EQ(ids(*bloc), (QStringList{recent, oldUnsent}));
  EXPECT_EQ(bloc->orders()->value(0, "number").toString(), recent.section('-', -1));
  EXPECT_FALSE(bloc->hasInvalidatedOrders());

  // Refused by the server, then hidden from the list by its Remove button.
  exec("UPDATE orders SET invalidated = 1 WHERE id = ?", {oldUnsent});
  // Nobody tells the bloc about the update above; it has to notice the changed row through its
  // watch on the database.
  ASSERT_TRUE(waitUntil([&] { return bloc->hasInvalidatedOrders(); }));
  auto remove = std::make_shared<OrderRemoveBloc>(repo);
  remove->remove(oldUnsent);
  ASSERT_TRUE(waitUntil([&] { return remove->isRemoved(); }));
  // The removal comes back through the same watch, and the warning goes with it because the
  // refused order was the only one listed.
  ASSERT_TRUE(waitUntil([&] { return bloc->count() == 1; }));
  EXPECT_FALSE(bloc->hasInvalidatedOrders());
  EXPECT_EQ(ids(*bloc), QStringList{recent});

  bloc->close();
  // By the same cashier and brand new, so an open watch would bring the count to 2.
  sell(3);
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(bloc->count(), 1) << "closed: no more deliveries";
}

TEST_F(OrderHistoryTest, WithoutASignedInCashierTheHistoryStaysSilent) {
  // Three ways to have no cashier: nothing stored, a value that is not a number, and an id with no
  // staff row behind it. In these cases the bloc stays unloaded and does not report an empty list.
  for (const auto& entries :
       {QHash<QString, QString>{}, QHash<QString, QString>{{"sessionUserId", "x"}},
        QHash<QString, QString>{{"sessionUserId", "99"}}}) {
    auto s = test::makeTestSettings(entries);
    auto bloc = history(s);
    ASSERT_TRUE(test::waitIdle());
    EXPECT_FALSE(bloc->loaded());
  }
  // Staff 3 exists but has sold nothing. That does load, with an empty list, which is how the page
  // can tell it from having no cashier.
  auto bloc = history(settings);
  ASSERT_TRUE(waitUntil([&] { return bloc->loaded(); }));
  EXPECT_EQ(bloc->count(), 0);
  EXPECT_EQ(valueText(bloc->state()),
            "OrderHistoryState.loaded(orders: [], hasInvalidatedOrders: false)");
}

TEST_F(OrderHistoryTest, ARefundReturnsTheCustomersMoneyAndStockOnceOnly) {
  data.addLedgerEntry(client, 1000);
  // Taken from the customer are 300 under id 0 and 200 under id -1, so the balance goes from 1000
  // to 500. The zero under id 1 moves nothing. Two units sold bring the stock from 10 to 8.
  const QString id = sell(3, {{0, 300}, {-1, 200}, {1, 0}}, client);
  EXPECT_EQ(data.balance(client), 500);
  EXPECT_EQ(data.stock(1), 8);

  auto bloc = std::make_shared<OrderDetailBloc>(repo);
  QList<OrderDetailState> states;
  // Connected before load, so that the first recorded state is the loading one.
  QObject::connect(bloc.get(), &BlocBase::stateChanged, [&] { states << bloc->state(); });
  bloc->load(id);
  ASSERT_TRUE(waitUntil([&] { return bloc->isLoaded(); }));
  EXPECT_TRUE(std::holds_alternative<OrderDetailLoadingState>(states.first()));
  EXPECT_FALSE(bloc->isRefunded());

  // Tapped twice while the first is written: one refund.
  bloc->refund(id);
  bloc->refund(id);
  ASSERT_TRUE(waitUntil([&] { return bloc->isRefunded(); }));
  // Leaves time for the second tap to do its harm, if it could: a double refund would end at a
  // balance of 1500 and a stock of 12.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(data.balance(client), 1000);
  EXPECT_EQ(data.stock(1), 10);
  // The sale wrote negative amounts for this order, so amount > 0 leaves only the refund's rows.
  // Sorting by amount fixes which one comes first.
  const auto entries = test::await(data.db->run([&](db::Connection& c) {
    return c.select(
        "SELECT description, amount FROM client_transactions WHERE order_id = ?"
        " AND amount > 0 ORDER BY amount",
        {id});
  }));
  const QString number = id.section('-', -1);
  ASSERT_EQ(entries.size(), 2);
  // The 200 paid under id -1 comes back with this text, and the 300 paid under id 0 with the one
  // for debt.
  EXPECT_EQ(entries[0].value("description").toString(), "Order refund #" + number);
  EXPECT_EQ(entries[0].value("amount").toDouble(), 200);
  EXPECT_EQ(entries[1].value("description").toString(), "Debt refund #" + number);
  EXPECT_EQ(entries[1].value("amount").toDouble(), 300);

  // Asked again later: refused, and nothing moves.
  bloc->refund(id);
  ASSERT_TRUE(waitUntil([&] { return bloc->errorMessage().contains("already refunded"); }));
  EXPECT_EQ(data.balance(client), 1000);
  EXPECT_EQ(data.stock(1), 10);

  bloc->load(QStringLiteral("no-such-order"));
  ASSERT_TRUE(waitUntil([&] { return !bloc->errorMessage().isEmpty() && !bloc->isLoading(); }));
}

TEST_F(OrderHistoryTest, AnOrderWithoutACustomerGetsItsStockBackOnly) {
  const QString id = sell(3);
  auto bloc = std::make_shared<OrderDetailBloc>(repo);
  // Refunded by id alone; the order need not be loaded into the bloc first.
  bloc->refund(id);
  ASSERT_TRUE(waitUntil([&] { return bloc->isRefunded(); }));
  EXPECT_EQ(data.stock(1), 10);
  // With no customer on the order, neither the sale nor the refund writes to the ledger.
  EXPECT_EQ(data.count("client_transactions"), 0);
}

TEST(OrderHistoryValues, TextForms) {
  EXPECT_EQ(valueText(OrderDetailState{OrderDetailFailedState{"x"}}),
            "OrderDetailState.failed(errorMessage: x)");
  EXPECT_EQ(valueText(OrderRemoveState{OrderRemoveRemovingState{}}), "OrderRemoveState.removing()");
  EXPECT_EQ(order_history_event::StartedWatchingOrders{}.toString(),
            "OrderHistoryEvent.startedWatchingOrders()");
}

}  // namespace
