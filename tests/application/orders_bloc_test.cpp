// Order submission over the real encrypted database: when it stores at once and when it asks
// for the amounts, what one submission writes, and what it refuses.
// ctest-label: integration
#include "domain/buyers/cart_pricing.h"
#include "domain/orders/order_amounts.h"
#include "application/orders/orders_bloc.h"

#include <gtest/gtest.h>

#include "infrastructure/orders/orders_repository.h"
#include "support/async.h"
#include "support/sales_data.h"

using namespace kelvu;
using namespace kelvu::orders_event;
using test::waitUntil;

namespace {

// The amount stays 0 for sales where the bloc is to fill it in or ask for it.
PaymentMethod method(qint64 id, qint64 type, double amount = 0) {
  return PaymentMethod{id, QStringLiteral("Method %1").arg(id), type, amount, false};
}

class OrdersBlocTest : public ::testing::Test {
 protected:
  // Declared first because the repository and the cart below are built from it, and members are
  // set up in the order they are declared.
  test::SalesData data;
  std::shared_ptr<OrdersRepository> repo =
      std::make_shared<OrdersRepository>(data.db, std::make_shared<OrdersDao>(data.db));
  std::shared_ptr<OrdersBloc> bloc = std::make_shared<OrdersBloc>(repo);
  QList<OrdersState> states;
  qint64 cart = data.addCart();
  QString client;

  void SetUp() override {
    data.addStaff(3);
    data.addProduct(1, 100, 10, QStringLiteral("Tea"));
    data.addProduct(2, 50, 5, QStringLiteral("Rice"));
    client = data.addClient();
    data.addLedgerEntry(client, 1000);
    // These rows make the cart one that can be emptied. What is sold comes from the lines in the
    // event, and sale() passes only product 1.
    data.addCartItem(cart, 1, 2);
    data.addCartItem(cart, 2, 1);
    QObject::connect(bloc.get(), &BlocBase::stateChanged, [&] { states << bloc->state(); });
  }
  // Builds a cart line in memory only. Price is the product's default price and effective the one
  // after its price type; a test sets a custom price on the result if it needs one.
  CartItemWithProduct line(qint64 productId, double quantity, double price, double effective,
                           std::optional<qint64> priceType = std::nullopt) {
    CartItemWithProduct l;
    l.cartItem = CartItem{productId * 10, cart, productId, quantity, 0};
    l.product.id = productId;
    l.product.name = QStringLiteral("Product %1").arg(productId);
    l.product.defaultPrice = price;
    l.product.effectivePrice = effective;
    l.product.priceTypeId = priceType;
    return l;
  }
  // Offers two units of product 1 with the same total before and after discount, no salesman and
  // cashier 3. Whether it is stored at once or leads to a question depends on the methods.
  InitPaymentMethods sale(QList<PaymentMethod> methods, double total,
                          std::optional<QString> clientId = std::nullopt) {
    return InitPaymentMethods{
        {line(1, 2, 100, 100)}, methods, cart, clientId, std::nullopt, total, total,
        std::nullopt,           3};
  }
  // Points into the bloc's current state and is null unless that is a success. The pointer must
  // not be used after the next state change.
  const OrderWithDetails* stored() const {
    const auto* s = std::get_if<OrdersSubmittedSuccessState>(&bloc->state());
    return s ? &s->details : nullptr;
  }
  // Sorted by amount, so with negative entries the largest payment comes first.
  QList<db::SqlRow> ledgerOf(const QString& orderId) {
    return test::await(data.db->run([&](db::Connection& c) {
      return c.select(
          "SELECT description, amount FROM client_transactions WHERE order_id = ?"
          " ORDER BY amount",
          {orderId});
    }));
  }
};

TEST_F(OrdersBlocTest, OneMethodThatIsNotCashLikePaysTheWholeTotalAtOnce) {
  // The method arrives with amount 0 and is stored with the full 200, since a single method that
  // gives no change leaves nothing to ask.
  bloc->add(sale({method(-1, PaymentMethod::kDebt)}, 200, client));
  ASSERT_TRUE(waitUntil([&] { return stored() != nullptr; }));
  EXPECT_TRUE(std::holds_alternative<OrdersSubmittingState>(states.first()));
  const auto& order = *stored();
  ASSERT_EQ(order.payments.size(), 1);
  EXPECT_EQ(order.payments.first().amount, 200);
  EXPECT_EQ(order.order.changeAmount, std::nullopt);
  EXPECT_EQ(order.order.cartId, cart);
  EXPECT_EQ(order.order.staffId, 3);
  // Written once, by the order's transaction.
  const auto ledger = ledgerOf(order.order.id);
  ASSERT_EQ(ledger.size(), 1);
  // Negative because the customer owes it: 1000 - 200 leaves the balance of 800 checked below.
  EXPECT_EQ(ledger.first().value("amount").toDouble(), -200);
  EXPECT_EQ(ledger.first().value("description").toString(),
            "Order payment #" + order.order.id.section('-', -1));
  EXPECT_EQ(data.balance(client), 800);
  EXPECT_EQ(data.cartQuantity(cart, 1), std::nullopt) << "the sold cart is emptied";
  EXPECT_EQ(data.stock(1), 8);
  EXPECT_EQ(bloc->submittedOrderId(), order.order.id);
}

TEST_F(OrdersBlocTest, ACashLikeMethodOrSeveralAskForTheAmounts) {
  // No real total is -1, so the value shows whether the signal came. It is reset in each round.
  double requested = -1;
  QObject::connect(bloc.get(), &OrdersBloc::paymentAmountsRequested,
                   [&](double total) { requested = total; });
  // One cash-like method could need change, two methods need a split, and with none there is
  // nothing to pay by. In the second case neither method is cash-like, so it is the number that
  // counts.
  for (const auto& methods :
       {QList<PaymentMethod>{method(1, 0)}, QList<PaymentMethod>{method(2, 3), method(-1, 2)},
        QList<PaymentMethod>{}}) {
    states.clear();
    requested = -1;
    auto e = sale(methods, 200);
    e.salesmanId = 9;
    bloc->add(e);
    // The request is a passing state, followed at once by the initial one. The page can therefore
    // be asked again by the next sale, as the rounds of this loop show.
    ASSERT_TRUE(waitUntil([&] { return states.size() == 2; }));
    const auto* signal = std::get_if<OrdersMultiplePaymentMethodsSelectedState>(&states[0]);
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->paymentMethods, methods);
    EXPECT_EQ(signal->salesmanId, 9);
    EXPECT_EQ(signal->totalAmount, 200);
    EXPECT_TRUE(std::holds_alternative<OrdersInitialState>(states[1]));
    EXPECT_EQ(requested, 200);
  }
  EXPECT_EQ(data.count("orders"), 0);
}

TEST_F(OrdersBlocTest, LinesKeepThePricesTheyWereSoldAt) {
  // The price type that the discounted line below refers to.
  test::await(data.db->run([](db::Connection& c) {
    c.execute("INSERT INTO org_price_types (id, name) VALUES (4, 'Wholesale')");
  }));
  const QList<PaymentMethod> methods{method(1, 0, 300)};
  // An effective price equal to the default one, with price type -1, means no price type applied,
  // so both fields are stored empty.
  auto own = line(2, 1, 50, 50, -1);
  own.cartItem.customPrice = 60;  // above the price: not charged, so not stored
  // The price type brings 100 down to 95 and the cashier's own price of 90 goes below that. The
  // stored line keeps the three prices side by side.
  auto discounted = line(1, 2, 100, 95, 4);
  discounted.cartItem.customPrice = 90;
  // After the customer come the salesman, the total, the total before discount, the change and the
  // cashier. The totals are plain inputs: 300 paid less 10 change is 290, while the lines
  // themselves come to 50 + 2 x 90 = 230.
  bloc->add(SubmittedOrder{{own, discounted}, methods, cart, std::nullopt, 3, 290, 300, 10, 3});
  ASSERT_TRUE(waitUntil([&] { return stored() != nullptr; }));
  const auto& lines = stored()->products;
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].effectiveProductPrice, std::nullopt);
  EXPECT_EQ(lines[0].priceTypeId, std::nullopt);
  EXPECT_EQ(lines[0].customProductPrice, 0);
  EXPECT_EQ(lines[1].effectiveProductPrice, 95);
  EXPECT_EQ(lines[1].customProductPrice, 90);
  EXPECT_EQ(lines[1].productPrice, 100);
  EXPECT_EQ(lines[1].priceTypeId, 4);
  EXPECT_EQ(stored()->order.changeAmount, 10);
  EXPECT_EQ(stored()->order.salesmanId, 3);
  EXPECT_EQ(stored()->order.totalPriceWithoutDiscount, 300);
}

// Fractional prices: the stored lines price the sale at the whole unit prices the cart charged,
// so the receipt's total is the stored total.
TEST_F(OrdersBlocTest, FractionalPricesAreStoredAsTheCartChargedThem) {
  struct Case {
    double price, effective, custom, quantity;
  };
  // Unit prices are rounded before they are multiplied. At 2499.5 the unit price becomes 2500, so
  // three cost 7500, where 3 x 2499.5 would be 7498.5. With 1000.4 and 999.6 both prices round to
  // 1000 and the discount vanishes.
  const QList<Case> cases{{2499.5, 2499.5, 0, 1},   {2499.5, 2499.5, 0, 3},
                          {1000.4, 999.6, 0, 2},    {5000, 5000, 3333.5, 1},
                          {12345.5, 12345.5, 0, 0.375},  // weighed, in kg
                          {5000, 5000, 0.3, 2}};  // a custom price that rounds to no sum
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.price << " / " << c.effective << " / " << c.custom
                                      << " x " << c.quantity);
    auto l = line(1, c.quantity, c.price, c.effective);
    l.cartItem.customPrice = c.custom;
    // The expected sum comes from the cart's own pricing, so the test fails if the stored lines
    // and the cart ever price a sale differently.
    const double charged = cartLineTotal(l);
    // A cart without rows is enough, because the order's lines are taken from the event. It has to
    // be a new one, as a cart can be sold once.
    const qint64 sold = data.addCart();
    // A new bloc for each case, since the success state of the case before would end the wait
    // below too early.
    auto bloc2 = std::make_shared<OrdersBloc>(repo);
    bloc2->add(SubmittedOrder{{l}, {method(1, 0, charged)}, sold, std::nullopt, 3, charged,
                              charged, 0, 3});
    const OrderWithDetails* details = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      const auto* s = std::get_if<OrdersSubmittedSuccessState>(&bloc2->state());
      // Points into the state of bloc2, which gets no further events in this round, so it stays
      // valid for the checks.
      details = s ? &s->details : nullptr;
      return details != nullptr;
    }));
    ASSERT_EQ(details->products.size(), 1);
    const auto& stored = details->products[0];
    EXPECT_EQ(stored.productPrice, roundHalfAwayFromZero(c.price));
    // Adds the stored lines up again and must arrive at the same sum as the order's own total.
    EXPECT_EQ(amountsOf(details->products).total, charged);
    EXPECT_EQ(details->order.totalPrice, charged);
  }
}

TEST_F(OrdersBlocTest, BalanceAndDebtPaymentsOfACustomerBecomeLedgerEntries) {
  // Used only for its cart lines; the total and the payments are given in the event below.
  auto e = sale({}, 500, client);
  // 300 + 200 + 0 pays the 500 exactly, so there is no change. The amounts are already filled in,
  // so this event stores the order without asking for them.
  bloc->add(SubmittedOrder{e.cartProducts,
                           {method(0, 1, 300), method(-1, 2, 200), method(1, 0, 0)},
                           cart,
                           client,
                           std::nullopt,
                           500,
                           500,
                           std::nullopt,
                           3});
  ASSERT_TRUE(waitUntil([&] { return stored() != nullptr; }));
  const QString number = stored()->order.id.section('-', -1);
  const auto ledger = ledgerOf(stored()->order.id);
  ASSERT_EQ(ledger.size(), 2);
  // The 300 under id 0 gets the debt text and the 200 under id -1 the payment text. Code that
  // looks ledger rows up by description depends on this pairing.
  EXPECT_EQ(ledger[0].value("description").toString(), "Order debt #" + number);
  EXPECT_EQ(ledger[0].value("amount").toDouble(), -300);
  EXPECT_EQ(ledger[1].value("description").toString(), "Order payment #" + number);
  EXPECT_EQ(ledger[1].value("amount").toDouble(), -200);
  // 1000 - 300 - 200; the zero payment by method 1 adds no ledger row.
  EXPECT_EQ(data.balance(client), 500);
  EXPECT_EQ(stored()->payments.size(), 3) << "zero amounts are stored too";
}

TEST_F(OrdersBlocTest, RefusesAnEmptyCartAndATapTwiceAndReportsADatabaseRefusal) {
  // With this single method the sale would be stored at once, so the empty cart is the only thing
  // that stops it.
  auto empty = sale({method(-1, 2)}, 0, client);
  empty.cartProducts.clear();
  bloc->add(empty);
  ASSERT_TRUE(waitUntil([&] { return bloc->failureMessage() == "Cart is empty"; }));

  // Two taps of the same sale: one order.
  auto e = sale({method(1, 0, 200)}, 200);
  const SubmittedOrder submit{e.cartProducts,
                              e.paymentMethods,
                              cart,
                              std::nullopt,
                              std::nullopt,
                              200,
                              200,
                              std::nullopt,
                              3};
  states.clear();
  // Both are queued before the first has finished, so the second meets a submission that is still
  // running.
  bloc->add(submit);
  bloc->add(submit);
  ASSERT_TRUE(waitUntil([&] { return stored() != nullptr; }));
  // A late failure of the second tap would replace the success state and make stored() null, so it
  // gets time to show up before the checks.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(data.count("orders"), 1);
  EXPECT_TRUE(stored()) << "no failure of a second submission follows";

  // A second order for the same cart is refused by the table; nothing more is stored.
  LogCapture log;
  // The first submission is over, so the bloc lets this one through and it is the database that
  // refuses the cart.
  bloc->add(submit);
  ASSERT_TRUE(waitUntil([&] { return !bloc->failureMessage().isEmpty(); }));
  // The user gets a general text, while the database's own reason goes to the log.
  EXPECT_EQ(bloc->failureMessage(),
            "An error occurred while submitting order. Please Delete the order and try again.");
  EXPECT_TRUE(log.contains("UNIQUE")) << log.text().toStdString();
  EXPECT_EQ(data.count("orders"), 1);
  // Payments and stock are written together with the order, so a refused order leaves neither:
  // still one payment row, and a stock of 8 where a second sale would have made it 6.
  EXPECT_EQ(data.count("order_payment_methods"), 1);
  EXPECT_EQ(data.stock(1), 8);
}

TEST(OrdersValues, TextForms) {
  EXPECT_EQ(valueText(OrdersState{OrdersInitialState{}}), "OrdersState.initial()");
  EXPECT_EQ(valueText(OrdersState{OrdersFailedToSubmitState{"x"}}),
            "OrdersState.failedToSubmit(message: x)");
  // An event built with no values must still have a text form, with an empty list of lines.
  EXPECT_TRUE(SubmittedOrder{}.toString().startsWith("OrdersEvent.submittedOrder(cartItems: []"));
}

}  // namespace
