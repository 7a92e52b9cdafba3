// Sales stored as orders over the real encrypted database: the one-transaction submission
// with its stock, cart and ledger changes, the refund, the history pages and the recent-orders
// watch.
// ctest-label: integration
#include <gtest/gtest.h>

#include <QDateTime>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "core/logging.h"
#include "infrastructure/orders/orders_repository.h"
#include "support/async.h"
#include "support/sales_data.h"
#include "support/watch_recorder.h"

using namespace kelvu;
using kelvu::test::await;
using kelvu::test::WatchRecorder;

namespace {

// Sells, refunds and lists orders through OrdersRepository on a temporary database, then checks
// both the returned details and the tables behind them. A test stocks products and opens a cart
// through SalesData, builds the input with order(), line() and payment(), and hands it to
// orderSubmitted, which writes the order, stock, carts and customer ledger as one unit. Tests of
// refused calls therefore check that the tables are as they were before. The history tests skip
// the sale and insert order rows themselves, to control age, upload state and visibility.
constexpr qint64 kCashier = 3;

// The order id is left unset: the submission fills it in, which the first sale test checks on each
// stored line.
OrdersProductsCompanion line(qint64 cartId, qint64 productId, double quantity,
                             double price = 100.0) {
  OrdersProductsCompanion l;
  l.cartId = cartId;
  l.productId = productId;
  l.productPrice = price;
  l.customProductPrice = 0.0;
  l.effectiveProductPrice = std::optional<double>();
  l.productName = QStringLiteral("Product %1").arg(productId);
  l.quantity = quantity;
  l.priceTypeId = std::optional<qint64>();
  l.date = QDateTime::currentDateTime();
  return l;
}

// The method id decides what happens to the customer's ledger: 0 and -1 each write an entry when
// the order has a customer, while the other ids used here leave the ledger alone.
OrderPaymentMethodsCompanion payment(qint64 methodId, double amount) {
  OrderPaymentMethodsCompanion p;
  p.paymentMethod = methodId == 0    ? QStringLiteral("Balance")
                    : methodId == -1 ? QStringLiteral("Debt")
                                     : QStringLiteral("Cash");
  p.paymentMethodId = methodId;
  p.amount = amount;
  return p;
}

// The staff and account ids stay QVariant so that a test can tell SQL null from 0.
struct LedgerEntry {
  double amount;
  QString description;
  QString orderId;
  QVariant staffId;
  QVariant accountId;
  bool synced;
};

class OrdersTest : public ::testing::Test {
 protected:
  // Orders built by order() name this cashier, so the row has to exist before a sale.
  void SetUp() override { data.addStaff(kCashier); }

  // The totals stay at 100 whatever lines and payments a test passes. The first sale pays 60 + 60
  // = 120 against them and is accepted, so the submission does not compare these sums. An empty id
  // gets a fresh UUID; a fixed one is for tests that check text made from it.
  OrdersCompanion order(qint64 cartId, std::optional<QString> clientId = {},
                        const QString& id = {}) {
    OrdersCompanion o;
    o.id = id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : id;
    o.cartId = cartId;
    o.clientId = clientId;
    o.salesmanId = std::optional<qint64>();
    o.staffId = std::optional<qint64>(kCashier);
    o.totalPrice = 100.0;
    o.totalPriceWithoutDiscount = 100.0;
    o.changeAmount = std::optional<double>();
    o.date = QDateTime::currentDateTime();
    return o;
  }

  // Sorted by amount, so the largest charge comes first: -70, then -50, then an opening 500.
  QList<LedgerEntry> ledger(const QString& clientId) {
    return await(data.db->run([&](db::Connection& c) {
      return c.selectAs("SELECT * FROM client_transactions WHERE client_id = ? ORDER BY amount",
                        {clientId}, [](const db::SqlRow& r) {
                          return LedgerEntry{
                              r.value("amount").toDouble(),   r.value("description").toString(),
                              r.value("order_id").toString(), r.value("staff_id"),
                              r.value("account_id"),          r.value("synced").toInt() == 1};
                        });
    }));
  }

  test::SalesData data;
  std::shared_ptr<OrdersDao> dao = std::make_shared<OrdersDao>(data.db);
  // Shares its data-access object with the fixture, so a test can also call dao directly and go
  // round the repository. The order of declaration matters: data first, then dao, then repo.
  OrdersRepository repo{data.db, dao};
};

TEST_F(OrdersTest, ASaleStoresTheOrderLowersTheStockAndEmptiesTheCart) {
  data.addProduct(7, 100.0, 10.0);
  data.addProduct(9, 40.0, 3.0);
  const qint64 cart = data.addCart();
  data.addCartItem(cart, 7, 2.0);
  data.addCartItem(cart, 9, 0.5);

  const auto stored =
      await(repo.orderSubmitted(order(cart), {line(cart, 7, 2.0), line(cart, 9, 0.5, 40.0)},
                                {payment(5, 60.0), payment(6, 60.0)}));

  // 10 - 2 = 8 here, and 3 - 0.5 = 2.5 for product 9.
  EXPECT_EQ(data.stock(7), 8.0);
  EXPECT_EQ(data.stock(9), 2.5);
  EXPECT_EQ(data.count("orders"), 1);
  EXPECT_EQ(data.count("cart_items"), 0);
  // The sold cart ends with its order, in the same transaction: a stop right after the sale
  // cannot leave a cart whose every later sale is refused.
  EXPECT_EQ(data.count("carts"), 0);

  // The order keeps the cart's number although the cart row is gone.
  EXPECT_EQ(stored.order.cartId, cart);
  EXPECT_FALSE(stored.order.isRefunded);
  EXPECT_FALSE(stored.order.invalidated);
  EXPECT_FALSE(stored.order.isHidden);
  EXPECT_FALSE(stored.order.externalId);
  ASSERT_TRUE(stored.cashier);
  EXPECT_EQ(stored.cashier->id, kCashier);
  EXPECT_EQ(stored.cashier->cashierExternalId, 900);
  EXPECT_FALSE(stored.salesman);
  EXPECT_FALSE(stored.client);
  ASSERT_EQ(stored.products.size(), 2);
  EXPECT_EQ(stored.products[0].productId, 7);
  EXPECT_EQ(stored.products[1].quantity, 0.5);
  EXPECT_EQ(stored.products[1].productPrice, 40.0);
  for (const auto& l : stored.products) EXPECT_EQ(l.orderId, stored.order.id);
  ASSERT_EQ(stored.payments.size(), 2);
  EXPECT_EQ(stored.payments[0].paymentMethodId, 5);
  EXPECT_EQ(stored.payments[1].orderId, stored.order.id);
  // The result of the submission must equal a fresh read, so callers can use it without reading
  // the order again.
  EXPECT_EQ(await(repo.getOrderDetails(stored.order.id)), stored);
}

// After a sale the lines of other carts are capped at what is left. With 7 in stock and 5 sold, 2
// remain, so a line of 5 drops to 2 and a line of 1 stays. With 3 of 3 sold nothing remains and
// the line is deleted.
TEST_F(OrdersTest, OtherCartsAreBroughtWithinTheRemainingStock) {
  struct Case {
    const char* what;
    double stock;
    double sold;
    double otherLine;
    std::optional<double> after;
  };
  const Case cases[] = {
      {"sold out: the line goes", 3.0, 3.0, 2.0, std::nullopt},
      {"more than is left: lowered", 7.0, 5.0, 5.0, 2.0},
      {"within the stock: kept", 7.0, 5.0, 1.0, 1.0},
  };
  qint64 product = 0;
  for (const auto& c : cases) {
    // Each case takes its own product, because the carts and stocks of earlier cases stay in the
    // database.
    ++product;
    data.addProduct(product, 10.0, c.stock);
    data.addProduct(product + 100, 10.0, 50.0);
    const qint64 sold = data.addCart();
    const qint64 other = data.addCart();
    data.addCartItem(sold, product, c.sold);
    data.addCartItem(other, product, c.otherLine);
    data.addCartItem(other, product + 100, 9.0);  // not sold: untouched
    await(repo.orderSubmitted(order(sold), {line(sold, product, c.sold)}, {payment(5, 10.0)}));
    EXPECT_EQ(data.cartQuantity(other, product), c.after) << c.what;
    EXPECT_EQ(data.cartQuantity(other, product + 100), 9.0) << c.what;
  }
}

// The screen takes the cart for an order, and a tap or a scan writes a line before the order's
// transaction runs: the order holds exactly what was taken, and what the cart held beyond it
// stays unsold, in a cart of the same name (the sold cart's id now has its order).
TEST_F(OrdersTest, LinesWrittenAfterTheCartWasTakenStayUnsold) {
  data.addProduct(7, 100.0, 10.0);
  data.addProduct(9, 40.0, 10.0);
  data.addProduct(11, 5.0, 10.0);
  const qint64 cart = data.addCart(QStringLiteral("Buyer 1"));
  data.addCartItem(cart, 7, 2.0);
  data.addCartItem(cart, 9, 1.5);
  // Taken: 2 of 7 and 1.5 of 9. Then 9 is raised to 2.25 and 11 added with its own price.
  await(data.db->run([&](db::Connection& c) {
    // No cart is named in the condition; that works because this test has a single cart at this
    // point.
    c.execute("UPDATE cart_items SET quantity = 2.25 WHERE product_id = 9");
    c.execute(
        "INSERT INTO cart_items (cart_id, product_id, quantity, custom_price) VALUES (?, 11, 3, 4)",
        {cart});
  }));

  // The lines carry the quantities as taken, not those now in the cart. The submission has to work
  // out the difference itself.
  const auto stored = await(repo.orderSubmitted(
      order(cart), {line(cart, 7, 2.0), line(cart, 9, 1.5, 40.0)}, {payment(5, 260.0)}));

  ASSERT_EQ(stored.products.size(), 2);
  EXPECT_EQ(stored.products[0].quantity, 2.0);
  EXPECT_EQ(stored.products[1].quantity, 1.5);
  // 10 - 1.5 = 8.5: the late rise to 2.25 is not sold. Product 11 was not in the order at all, so
  // its stock stays whole.
  EXPECT_EQ(data.stock(9), 8.5);
  EXPECT_EQ(data.stock(11), 10.0);
  const auto carts =
      await(data.db->run([](db::Connection& c) { return c.select("SELECT * FROM carts"); }));
  ASSERT_EQ(carts.size(), 1);
  EXPECT_EQ(carts[0].value("name").toString(), "Buyer 1");
  const qint64 unsold = carts[0].value("id").toLongLong();
  EXPECT_NE(unsold, cart);
  // Both pieces of product 7 were sold, so no line remains for it. Product 9 keeps 2.25 - 1.5 =
  // 0.75.
  EXPECT_EQ(data.cartQuantity(unsold, 7), std::nullopt);
  EXPECT_EQ(data.cartQuantity(unsold, 9), 0.75);
  EXPECT_EQ(data.cartQuantity(unsold, 11), 3.0);
  // The price set by hand must move to the new cart together with the line.
  EXPECT_EQ(await(data.db->run([](db::Connection& c) {
              return c.selectOne("SELECT custom_price FROM cart_items WHERE product_id = 11")
                  ->value("custom_price")
                  .toDouble();
            })),
            4.0);
}

// Random carts taken for an order and changed before its transaction (lines added, raised,
// lowered, removed): every product of the sold cart is either in the order as taken or still in
// a cart, within the stock left; another cart only follows the stock. KELVU_LATE_LINES_SEED
// and KELVU_LATE_LINES_RUNS replay a failure.
TEST_F(OrdersTest, LinesWrittenAfterTheCartWasTakenAreNeverSoldNorLost) {
  // An unset or non-numeric variable makes toLongLong report failure, and the fallback is used.
  const auto envNumber = [](const char* name, qint64 fallback) {
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok ? value : fallback;
  };
  const quint64 first = quint64(envNumber("KELVU_LATE_LINES_SEED", 20260611));
  const int runs = int(envNumber("KELVU_LATE_LINES_RUNS", 40));
  // Quantities are compared as whole thousandths, so that rounding in the subtraction of doubles
  // cannot fail a comparison.
  const auto milli = [](double q) { return std::llround(q * 1000); };
  using Lines = std::map<qint64, qint64>;  // product id -> quantity in thousandths
  // A cart that does not exist gives an empty map, the same as a cart without lines.
  const auto linesOf = [&](qint64 cartId) {
    Lines out;
    for (const auto& r : await(data.db->run([cartId](db::Connection& c) {
           return c.select("SELECT product_id, quantity FROM cart_items WHERE cart_id = ?",
                           {cartId});
         })))
      out[r.value("product_id").toLongLong()] = milli(r.value("quantity").toDouble());
    return out;
  };
  const auto text = [](const Lines& lines) {
    QStringList out;
    for (const auto& [p, q] : lines) out << QStringLiteral("%1×%2").arg(p).arg(double(q) / 1000);
    return out.join(", ").toStdString();
  };
  for (int run = 0; run < runs; ++run) {
    // Each run has its own seed, so a failing run can be replayed alone as run 0. The same choices
    // come back, but the product ids and cart names start again from the first run's numbers.
    const quint64 seed = first + quint64(run);
    std::mt19937_64 random(seed);
    // Uses the remainder of the raw generator output instead of a standard distribution, whose
    // results may differ between library implementations and would spoil a replay. The argument
    // must be above zero.
    const auto pick = [&](int below) { return int(random() % quint64(below)); };
    QStringList steps;
    // Each run uses five product ids from its own block of ten, 1000 to 1004 and then 1010 to
    // 1014, so runs do not share stock.
    const qint64 base = 1000 + qint64(run) * 10;
    const double stocks[] = {0.0, 0.5, 1.0, 2.75, 5.0, 20.0};
    std::map<qint64, double> stockBefore;
    for (qint64 p = base; p < base + 5; ++p) {
      stockBefore[p] = stocks[pick(6)];
      data.addProduct(p, 10.0, stockBefore[p]);
    }
    // From 0.001 to 5, in whole thousandths. This can exceed the stock drawn above, so sales
    // beyond the stock are covered too.
    const auto quantity = [&] { return double(1 + pick(5000)) / 1000; };
    const qint64 sold = data.addCart(QStringLiteral("Buyer %1").arg(run));
    const qint64 other = data.addCart(QStringLiteral("Other %1").arg(run));
    Lines taken;
    for (qint64 p = base; p < base + 5; ++p) {
      if (pick(2)) {
        const double q = quantity();
        data.addCartItem(sold, p, q);
        taken[p] = milli(q);
      }
      if (pick(3) == 0) data.addCartItem(other, p, quantity());
    }
    steps << QString::fromStdString("taken: " + text(taken));
    // Between zero and four late changes; zero covers the plain sale.
    for (int late = pick(5); late > 0; --late) {
      const qint64 p = base + pick(5);
      // Read again for each step, because an earlier step may have added, changed or removed this
      // product.
      const Lines now = linesOf(sold);
      QString step;
      if (!now.count(p)) {
        const double q = quantity();
        data.addCartItem(sold, p, q);
        step = QStringLiteral("added %1×%2").arg(p).arg(q);
      } else {
        const int how = pick(3);
        const double q = double(now.at(p)) / 1000;
        // Raise, halve or remove. The floor of 0.001 keeps a halved line from reaching 0, which
        // stands for removal in the statements below.
        const double to = how == 0 ? q + quantity() : how == 1 ? std::max(0.001, q / 2) : 0;
        await(data.db->run([&](db::Connection& c) {
          if (to == 0)
            c.execute("DELETE FROM cart_items WHERE cart_id = ? AND product_id = ?", {sold, p});
          else
            c.execute("UPDATE cart_items SET quantity = ? WHERE cart_id = ? AND product_id = ?",
                      {to, sold, p});
        }));
        step = QStringLiteral("%1 %2 to %3").arg(to == 0 ? "removed" : "set").arg(p).arg(to);
      }
      steps << step;
    }
    // Both carts are recorded before the sale, because the submission ends the sold cart and may
    // lower the other one.
    const Lines inCart = linesOf(sold);
    const Lines otherBefore = linesOf(other);
    QList<OrdersProductsCompanion> lines;
    // Built from what was taken, whatever the late steps did to the cart. If nothing was taken,
    // the order is submitted without lines.
    for (const auto& [p, q] : taken) lines << line(sold, p, double(q) / 1000);

    const auto stored = await(repo.orderSubmitted(order(sold), lines, {payment(5, 10.0)}));

    Lines storedLines;
    for (const auto& l : stored.products) storedLines[l.productId] = milli(l.quantity);
    EXPECT_EQ(storedLines, taken) << "sold";
    // What stays in a cart of a sold product is within what is left of it.
    const auto withinStock = [&](Lines lines) {
      for (auto it = lines.begin(); it != lines.end();) {
        // Products that were not in the order keep their quantity, even above their stock: the
        // sale trims only what it sold.
        if (!taken.count(it->first)) {
          ++it;
          continue;
        }
        // With 2.75 in stock and 1 sold, 1750 thousandths are left, so a line of 3 is expected at
        // 1.75.
        const qint64 left = milli(data.stock(it->first));
        if (left <= 0) {
          // erase returns the next entry, so the iterator is not advanced again in this branch.
          it = lines.erase(it);
        } else {
          it->second = std::min(it->second, left);
          ++it;
        }
      }
      return lines;
    };
    Lines unsold;
    // What the cart held beyond the taken quantity. Taken 2 and raised to 3 leaves 1; taken 2 and
    // halved to 1 gives -1, which is dropped, since the order still sells 2. A product added late
    // counts in full.
    for (const auto& [p, q] : inCart)
      if (q - (taken.count(p) ? taken.at(p) : 0) > 0)
        unsold[p] = q - (taken.count(p) ? taken.at(p) : 0);
    // The stock limit applies to the remainder, not to the whole line, because the taken part has
    // already left the stock.
    unsold = withinStock(unsold);
    EXPECT_EQ(linesOf(other), withinStock(otherBefore)) << "the other cart";
    // The new cart's id is not known here, so it is found by the name it inherits, which is
    // different in each run.
    const auto carts = await(data.db->run([&](db::Connection& c) {
      return c.select("SELECT id FROM carts WHERE name = ?", {QStringLiteral("Buyer %1").arg(run)});
    }));
    if (unsold.empty()) {
      EXPECT_TRUE(carts.isEmpty()) << "no cart is left without lines";
    } else {
      // An expectation rather than an assertion: an assertion would leave the test before the seed
      // and steps are reported below. The condition that follows guards the access to the first
      // row.
      EXPECT_EQ(carts.size(), 1);
      if (carts.size() == 1) {
        EXPECT_NE(carts[0].value("id").toLongLong(), sold);
        EXPECT_EQ(linesOf(carts[0].value("id").toLongLong()), unsold) << "unsold";
      }
    }
    // Stops at the first failing run. HasFailure stays true for the rest of the test, so later
    // runs would be reported as failed as well.
    if (HasFailure()) {
      ADD_FAILURE() << "seed " << seed << ", steps:\n"
                    << steps.join('\n').toStdString()
                    << "\nin the cart at the sale: " << text(inCart)
                    << "\nreplay: KELVU_LATE_LINES_SEED=" << seed << " KELVU_LATE_LINES_RUNS=1";
      return;
    }
  }
}

TEST_F(OrdersTest, ASaleNeverTakesTheStockBelowZero) {
  // Weighed goods scanned beyond the stock on record: 1.5 kg recorded, 2 kg sold.
  data.addProduct(7, 100.0, 1.5);
  // A stock can already be negative before the sale; it must be neither lowered nor raised to
  // zero.
  data.addProduct(9, 40.0, -2.0);
  data.addProduct(11, 40.0, 3.0);
  const qint64 cart = data.addCart();
  // The cart has no rows of its own here: the stock follows the order's lines, not the cart's
  // contents.
  const auto stored = await(repo.orderSubmitted(
      order(cart), {line(cart, 7, 2.0), line(cart, 9, 1.0), line(cart, 11, 1.0)},
      {payment(5, 280.0)}));
  EXPECT_EQ(data.stock(7), 0.0);
  EXPECT_EQ(data.stock(9), -2.0) << "a stock already below zero is not lowered further";
  EXPECT_EQ(data.stock(11), 2.0);
  EXPECT_EQ(stored.products[0].quantity, 2.0) << "what was sold is stored as sold";
}

TEST_F(OrdersTest, StockStatementSumsRepeatedProducts) {
  // The two entries for product 7 are added up, (1 + 2) * -1 = -3, because a CASE takes the first
  // branch that matches and a second one for the same id would be ignored. The repeated id in the
  // IN list changes nothing.
  const QString sql = OrdersDao::stockStatement({{7, 1.0}, {9, 0.5}, {7, 2.0}}, -1.0);
  EXPECT_TRUE(sql.contains("WHEN id = 7 THEN in_stock + -3.0 WHEN id = 9 THEN in_stock + -0.5"))
      << sql.toStdString();
  EXPECT_TRUE(sql.contains("WHERE id IN (7,9,7)")) << sql.toStdString();

  // Whole numbers keep their decimal part, so SQL reads them as reals, and a negative zero keeps
  // its sign.
  const std::pair<double, const char*> numbers[] = {
      {2.0, "2.0"},   {-2.0, "-2.0"},    {0.1, "0.1"},
      {-0.0, "-0.0"}, {1e300, "1e+300"}, {1234567.125, "1234567.125"}};
  for (const auto& [value, text] : numbers) EXPECT_EQ(OrdersDao::sqlNumber(value), text);
}

TEST_F(OrdersTest, ASaleWithoutLinesOrPaymentsWritesOnlyWhatItHas) {
  data.addProduct(7, 100.0, 10.0);
  const qint64 cart = data.addCart();
  const qint64 other = data.addCart();
  data.addCartItem(cart, 7, 1.0);
  // More than the stock of 10, so this line would be lowered if the sale looked at products that
  // are not among its lines.
  data.addCartItem(other, 7, 20.0);

  const auto noLines = await(repo.orderSubmitted(order(cart), {}, {payment(5, 10.0)}));
  EXPECT_TRUE(noLines.products.isEmpty());
  EXPECT_EQ(noLines.payments.size(), 1);
  EXPECT_EQ(data.stock(7), 10.0);
  // The sold cart ends even though the order has no lines, so nothing is found under its id any
  // more.
  EXPECT_EQ(data.cartQuantity(cart, 7), std::nullopt);
  EXPECT_EQ(data.cartQuantity(other, 7), 20.0);

  const auto noPayments = await(repo.orderSubmitted(order(other), {line(other, 7, 1.0)}, {}));
  EXPECT_TRUE(noPayments.payments.isEmpty());
  // The one payment is from the first sale; the second adds none.
  EXPECT_EQ(data.count("order_payment_methods"), 1);
}

TEST_F(OrdersTest, ASecondOrderForTheSameCartLeavesEverythingAsItWas) {
  data.addProduct(7, 100.0, 10.0);
  const qint64 cart = data.addCart();
  const qint64 other = data.addCart();
  data.addCartItem(other, 7, 2.0);
  await(repo.orderSubmitted(order(cart), {line(cart, 7, 1.0)}, {payment(5, 100.0)}));
  EXPECT_EQ(data.count("carts"), 1) << "only the sold cart ends";

  // Asks for 2 where the first order sold 1, so a stock change that slipped through would show as
  // 7 instead of 9.
  EXPECT_THROW(await(repo.orderSubmitted(order(cart), {line(cart, 7, 2.0)}, {payment(5, 200.0)})),
               LocalFailureException);
  EXPECT_EQ(data.count("orders"), 1);
  EXPECT_EQ(data.count("orders_products"), 1);
  EXPECT_EQ(data.count("order_payment_methods"), 1);
  EXPECT_EQ(data.stock(7), 9.0);
  EXPECT_EQ(data.cartQuantity(other, 7), 2.0);
}

TEST_F(OrdersTest, BalanceAndDebtPaymentsEnterTheLedgerWithTheSale) {
  data.addProduct(7, 100.0, 10.0);
  const QString client = data.addClient();
  data.addLedgerEntry(client, 500.0);
  // Taken before the sale to show that ledger entries leave the customer's own row alone,
  // including its synced mark and change time.
  const auto customerBefore = await(data.db->run([&](db::Connection& c) {
    return *c.selectOne("SELECT synced, updated_at FROM clients WHERE id = ?", {client});
  }));
  const qint64 cart = data.addCart();
  const QString id = "1f0c6a5e-3b7d-4c1a-9e2f-5a6b7c8d9e0f";

  const auto stored =
      await(repo.orderSubmitted(order(cart, client, id), {line(cart, 7, 1.5)},
                                {payment(5, 30.0), payment(0, 70.0), payment(-1, 50.0)}));
  ASSERT_TRUE(stored.client);
  EXPECT_EQ(stored.client->id, client);

  const auto entries = ledger(client);
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0].amount, -70.0);
  // The text ends with the last group of the order id. The method with id 0 is entered as "Order
  // debt" and the one with id -1 as "Order payment".
  EXPECT_EQ(entries[0].description, "Order debt #5a6b7c8d9e0f");
  EXPECT_EQ(entries[1].amount, -50.0);
  EXPECT_EQ(entries[1].description, "Order payment #5a6b7c8d9e0f");
  // The third entry is the opening 500, which belongs to no order and is left out of these checks.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(entries[i].orderId, id);
    EXPECT_EQ(entries[i].staffId.toLongLong(), kCashier);
    EXPECT_TRUE(db::isSqlNull(entries[i].accountId));
    EXPECT_FALSE(entries[i].synced);
  }
  // 500 - 70 - 50 = 380. The 30 paid in cash does not touch the balance.
  EXPECT_EQ(data.balance(client), 380.0);
  const auto customerAfter = await(data.db->run([&](db::Connection& c) {
    return *c.selectOne("SELECT synced, updated_at FROM clients WHERE id = ?", {client});
  }));
  EXPECT_EQ(customerAfter, customerBefore);
}

TEST_F(OrdersTest, ARefusedLedgerEntryUndoesTheWholeSale) {
  data.addProduct(7, 100.0, 10.0);
  const qint64 cart = data.addCart();
  data.addCartItem(cart, 7, 1.0);
  // No such customer: the ledger's foreign key refuses the entry.
  EXPECT_THROW(await(repo.orderSubmitted(order(cart, QStringLiteral("gone")), {line(cart, 7, 1.0)},
                                         {payment(0, 100.0)})),
               LocalFailureException);
  // The entry is refused inside the sale's transaction, so the order, lines, payments, stock and
  // cart must all return to their earlier state.
  EXPECT_EQ(data.count("orders"), 0);
  EXPECT_EQ(data.count("orders_products"), 0);
  EXPECT_EQ(data.count("order_payment_methods"), 0);
  EXPECT_EQ(data.stock(7), 10.0);
  EXPECT_EQ(data.cartQuantity(cart, 7), 1.0);
  EXPECT_EQ(data.count("carts"), 1);

  // The same cart can still be sold.
  await(repo.orderSubmitted(order(cart), {line(cart, 7, 1.0)}, {payment(5, 100.0)}));
  EXPECT_EQ(data.count("orders"), 1);
}

TEST_F(OrdersTest, ARefundGivesBalanceAndDebtBackAndRaisesTheStock) {
  data.addProduct(7, 100.0, 10.0);
  data.addProduct(9, 40.0, 3.0);
  const QString client = data.addClient();
  data.addLedgerEntry(client, 200.0);
  const qint64 cart = data.addCart();
  const QString id = "1f0c6a5e-3b7d-4c1a-9e2f-5a6b7c8d9e0f";
  await(repo.orderSubmitted(order(cart, client, id), {line(cart, 7, 2.0), line(cart, 9, 0.5)},
                            {payment(5, 30.0), payment(0, 70.0), payment(-1, 50.0)}));
  // Marks the order as uploaded, so that the check for an empty external id after the refund has
  // something to prove.
  await(data.db->run([&](db::Connection& c) {
    c.execute("UPDATE orders SET external_id = 55 WHERE id = ?", {id});
  }));
  EXPECT_EQ(data.balance(client), 80.0);

  // One second earlier, which leaves room for a stored time without milliseconds.
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  const auto refunded = await(repo.refundOrder(id));
  EXPECT_TRUE(refunded.order.isRefunded);
  ASSERT_TRUE(refunded.order.refundDateTime);
  EXPECT_GE(*refunded.order.refundDateTime, before);
  EXPECT_FALSE(refunded.order.externalId);
  EXPECT_EQ(data.stock(7), 10.0);
  EXPECT_EQ(data.stock(9), 3.0);
  // 80 + 70 + 50 = 200, the balance before the sale. The 30 in cash is not credited.
  EXPECT_EQ(data.balance(client), 200.0);

  const auto entries = ledger(client);
  QStringList refunds;
  // The sale's own entries are negative and the opening one is exactly 200, so what passes is what
  // the refund wrote.
  for (const auto& e : entries)
    if (e.amount > 0 && e.amount != 200.0) {
      refunds << QStringLiteral("%1 %2").arg(e.description).arg(e.amount);
      EXPECT_EQ(e.orderId, id);
      EXPECT_EQ(e.staffId.toLongLong(), kCashier);
    }
  // The ledger gives 50 before 70; sorting by text puts "Debt refund" first, as the expected list
  // has it.
  refunds.sort();
  EXPECT_EQ(refunds,
            (QStringList{"Debt refund #5a6b7c8d9e0f 70", "Order refund #5a6b7c8d9e0f 50"}));
}

TEST_F(OrdersTest, AnOrderIsRefundedOnce) {
  data.addProduct(7, 100.0, 10.0);
  const QString client = data.addClient();
  const qint64 cart = data.addCart();
  const auto stored =
      await(repo.orderSubmitted(order(cart, client), {line(cart, 7, 2.0)}, {payment(-1, 200.0)}));
  const auto refunded = await(repo.refundOrder(stored.order.id));

  // The details passed to the second call below still say the order is not refunded, so the
  // refusal has to come from the stored row.
  EXPECT_THROW(await(repo.refundOrder(stored.order.id)), LocalFailureException);
  // The data-access object's own refund refuses it too, even with the details read before.
  EXPECT_THROW(await(dao->refundOrderEfficiently(stored)), LocalFailureException);
  EXPECT_EQ(data.stock(7), 10.0);
  EXPECT_EQ(data.balance(client), 0.0);
  // One charge of -200 and one refund of 200. A second refund would make three entries and a
  // balance of 200.
  EXPECT_EQ(ledger(client).size(), 2);
  EXPECT_EQ(await(repo.getOrderDetails(stored.order.id)), refunded);
}

TEST_F(OrdersTest, ARefundWithoutCustomerOrWithARefusedEntry) {
  data.addProduct(7, 100.0, 10.0);
  // No customer, or an empty customer id.
  for (const std::optional<QString>& none :
       {std::optional<QString>(), std::optional<QString>("")}) {
    const qint64 cart = data.addCart();
    const auto plain =
        await(repo.orderSubmitted(order(cart, none), {line(cart, 7, 1.0)}, {payment(0, 100.0)}));
    // A balance payment without a customer has no ledger to go to, and the sale still succeeds.
    EXPECT_EQ(data.count("client_transactions"), 0);
    EXPECT_TRUE(await(repo.refundOrder(plain.order.id)).order.isRefunded);
    EXPECT_EQ(data.count("client_transactions"), 0);
    EXPECT_EQ(data.stock(7), 10.0);
  }

  // The customer row is gone (its ledger with it), so the refund entry cannot be written.
  const QString client = data.addClient();
  const qint64 cart2 = data.addCart();
  const auto paid =
      await(repo.orderSubmitted(order(cart2, client), {line(cart2, 7, 1.0)}, {payment(0, 100.0)}));
  await(data.db->run(
      [&](db::Connection& c) { c.execute("DELETE FROM clients WHERE id = ?", {client}); }));
  EXPECT_THROW(await(repo.refundOrder(paid.order.id)), LocalFailureException);
  EXPECT_FALSE(await(repo.getOrderDetails(paid.order.id)).order.isRefunded);
  // The stock stays at 10 - 1 = 9: the refused entry also undoes the return of the goods.
  EXPECT_EQ(data.stock(7), 9.0);
}

TEST_F(OrdersTest, AnOrderOutlivesItsCashier) {
  data.addProduct(7, 100.0, 10.0);
  data.addStaff(8, "Sal");
  const qint64 cart = data.addCart();
  auto o = order(cart);
  o.salesmanId = std::optional<qint64>(8);
  const auto stored = await(repo.orderSubmitted(o, {line(cart, 7, 1.0)}, {payment(5, 100.0)}));
  ASSERT_TRUE(stored.salesman);
  EXPECT_EQ(stored.salesman->firstName, "Sal");

  // Removes the cashier and the salesman at once. The order must stay readable and refundable
  // without them.
  await(data.db->run([](db::Connection& c) { c.execute("DELETE FROM users"); }));
  const auto read = await(repo.getOrderDetails(stored.order.id));
  EXPECT_FALSE(read.cashier);
  EXPECT_FALSE(read.salesman);
  EXPECT_EQ(read.products, stored.products);
  EXPECT_TRUE(await(repo.refundOrder(stored.order.id)).order.isRefunded);
  EXPECT_EQ(data.stock(7), 10.0);
}

TEST_F(OrdersTest, UnknownOrdersAndHiding) {
  EXPECT_THROW(await(repo.getOrderDetails("nope")), LocalFailureException);
  EXPECT_THROW(await(repo.refundOrder("nope")), LocalFailureException);
  // Hiding an unknown order reports zero changed rows, where reading or refunding one throws.
  EXPECT_EQ(await(dao->hideOrder("nope")), 0);
}

// Inserts order rows without selling anything, so the lists can be tested with old, uploaded and
// hidden orders.
class OrderHistoryTest : public OrdersTest {
 protected:
  // Orders of a staff member, one minute apart, `hoursAgo` for the newest.
  // `mark` goes into total_price, to tell the orders apart.
  void addOrders(qint64 staffId, int n, double hoursAgo = 0, std::optional<qint64> externalId = {},
                 bool hidden = false, double mark = 1.0) {
    await(data.db->run([&](db::Connection& c) {
      // Fractions of an hour count: 1.5 becomes 5400 seconds.
      const qint64 now = QDateTime::currentSecsSinceEpoch() - qint64(hoursAgo * 3600);
      for (int i = 0; i < n; ++i)
        c.execute(
            "INSERT INTO orders (id, cart_id, staff_id, total_price, "
            "total_price_without_discount, date, external_id, is_hidden)"
            " VALUES (?, ?, ?, ?, 1.0, ?, ?, ?)",
            {QUuid::createUuid().toString(QUuid::WithoutBraces), ++m_cart, staffId, mark,
             now - i * 60, externalId ? QVariant(*externalId) : QVariant(), hidden ? 1 : 0});
    }));
  }
  // Raised before each insert, so that each order has a cart number of its own, starting at 1001.
  qint64 m_cart = 1000;
};

TEST_F(OrderHistoryTest, PagesCountEveryMatchingOrder) {
  {
    // The inner block ends this capture before the second one starts, so the later check sees only
    // its own messages.
    LogCapture log;
    const auto empty = await(repo.getAllOrders(25, 0));
    EXPECT_EQ(empty.count, 0);
    EXPECT_TRUE(empty.orders.isEmpty());
    EXPECT_TRUE(log.contains("totalOrdersCount: 0, 0 ")) << log.text().toStdString();
  }
  data.addStaff(4);
  addOrders(3, 45);
  addOrders(4, 10, 0, 1, true);  // uploaded and hidden: still in the history

  LogCapture log;
  // Twenty orders from position 40 for cashier 3. Of that cashier's 45 orders the last 5 are left
  // for the page, while the count still covers all 45.
  const auto page = await(repo.getCashierOrders(20, 40, 3));
  EXPECT_EQ(page.count, 45);
  ASSERT_EQ(page.orders.size(), 5);
  for (int i = 1; i < page.orders.size(); ++i)
    EXPECT_GT(page.orders[i - 1].date, page.orders[i].date);
  EXPECT_TRUE(log.contains("totalOrdersCount: 45, 5")) << log.text().toStdString();
  const auto all = await(repo.getAllOrders(20, 0));
  // 45 + 10 = 55: the uploaded and hidden orders of the other cashier are counted too.
  EXPECT_EQ(all.count, 55);
  EXPECT_EQ(all.orders.size(), 20);
}

TEST_F(OrderHistoryTest, RecentOrdersAreThoseWaitingForUploadOrFromTheLastDay) {
  struct Case {
    const char* what;
    double hoursAgo;
    std::optional<qint64> externalId;
    bool hidden;
    bool listed;
  };
  const Case cases[] = {
      {"two days old, not uploaded", 48, std::nullopt, false, true},
      {"two days old, uploaded", 48, 11, false, false},
      {"an hour old, uploaded", 1, 12, false, true},
      {"two hours old, not uploaded", 2, std::nullopt, false, true},
      {"an hour old, hidden", 1.5, std::nullopt, true, false},
  };
  data.addStaff(4);
  addOrders(4, 1, 1);  // another cashier's
  // The index of the case is stored as the order's total price and read back below to tell which
  // cases were listed.
  for (int i = 0; i < int(std::size(cases)); ++i)
    addOrders(kCashier, 1, cases[i].hoursAgo, cases[i].externalId, cases[i].hidden, i);

  WatchRecorder<QList<Order>> recent;
  recent.subscription = repo.watchOrders(kCashier, nullptr, recent.onData(), recent.onError());
  ASSERT_TRUE(recent.waitForFirst());
  QList<int> listed;
  for (const auto& o : recent.last()) listed << int(o.totalPrice);
  // Newest first.
  EXPECT_EQ(listed, (QList<int>{2, 3, 0}));
  for (const int i : listed) EXPECT_TRUE(cases[i].listed) << cases[i].what;

  // The watch must report the change by itself: hiding the newest order takes the list from three
  // to two without a new subscription.
  await(repo.hideOrder(recent.last().first().id));
  EXPECT_TRUE(recent.waitFor([](const QList<Order>& l) { return l.size() == 2; }));
}

}  // namespace
