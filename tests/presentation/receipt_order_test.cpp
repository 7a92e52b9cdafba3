// What the on-screen receipt reads of an order, and the samples of the printer test.
#include "presentation/terminal/order/cheque_components/receipt_order.h"

#include <gtest/gtest.h>

#include <QSet>

#include "presentation/settings/general_settings/printer_settings_components/test_data_generator.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

// The defaults describe a plain sale: a custom price of 0 and an empty effective price both leave
// the list price in force, so a case passes only what it changes.
OrdersProduct line(double price, double quantity, double custom = 0,
                   std::optional<double> effective = std::nullopt) {
  OrdersProduct l;
  l.productName = QStringLiteral("Tea");
  l.productPrice = price;
  l.quantity = quantity;
  l.customProductPrice = custom;
  l.effectiveProductPrice = effective;
  return l;
}

OrderPaymentMethod payment(const QString& name, double amount) {
  OrderPaymentMethod p;
  p.paymentMethod = name;
  p.amount = amount;
  return p;
}

TEST(ReceiptOrder, PaymentsChangeAndAdjustments) {
  struct Case {
    const char* name;
    QList<OrdersProduct> lines;
    QList<OrderPaymentMethod> payments;
    // Empty means the order records no change; the checks below then expect both hasChange() to be
    // false and an empty text.
    std::optional<double> change;
    bool showsMethod;
    QString method;
    // A single payment is named in the method row, so it gives 0 rows here; two payments give 2
    // rows and hide the method row.
    int paymentRows;
    QString adjustment;  // empty: no subtotal and adjustment rows
    QString total;
    QString changeText;
  };
  // The custom price case lists 12,000 x 2 = 24,000 and sells 10,000 x 2 = 20,000, hence -4,000.
  // The markup lists 1,000 x 1.5 = 1,500 and sells 1,200 x 1.5 = 1,800, hence +300. In the last
  // case 0.1 + 0.2 - 0.2 misses 0.1 by a tiny binary fraction, which must not bring up an
  // adjustment row.
  const std::vector<Case> cases{
      {"one payment at list prices",
       {line(12000, 2)},
       {payment("Cash", 24000)},
       std::nullopt,
       true,
       "Cash",
       0,
       "",
       "24,000",
       ""},
      {"two payments and change",
       {line(12000, 2)},
       {payment("Cash", 20000), payment("Card", 9000)},
       5000.0,
       false,
       "",
       2,
       "",
       "24,000",
       "5,000"},
      {"no payment", {line(100, 1)}, {}, std::nullopt, true, "", 0, "", "100", ""},
      {"a custom price is a discount",
       {line(12000, 2, 10000)},
       {},
       std::nullopt,
       true,
       "",
       0,
       "-4,000",
       "20,000",
       ""},
      {"a dearer price type is a markup",
       {line(1000, 1.5, 0, 1200.0)},
       {},
       std::nullopt,
       true,
       "",
       0,
       "+300",
       "1,800",
       ""},
      {"rounding noise is no adjustment",
       {line(0.1, 1, 0, 0.1 + 0.2 - 0.2), line(0.2, 1)},
       {},
       std::nullopt,
       true,
       "",
       0,
       "",
       "0.3",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OrderWithDetails o;
    // Only the group after the last hyphen reaches the receipt, as "#77d0c1b2e3f4".
    o.order.id = QStringLiteral("0b6b1a52-3a8c-4c4e-9a43-77d0c1b2e3f4");
    o.order.changeAmount = c.change;
    o.products = c.lines;
    o.payments = c.payments;
    ReceiptOrder r(o);
    EXPECT_EQ(r.shortId(), "#77d0c1b2e3f4");
    EXPECT_EQ(r.showsPaymentMethod(), c.showsMethod);
    EXPECT_EQ(r.paymentMethodName(), c.method);
    EXPECT_EQ(r.payments().size(), c.paymentRows);
    // The expected text doubles as the flag: an empty one requires that no adjustment is reported
    // at all, not merely one of zero.
    EXPECT_EQ(r.hasAdjustment(), !c.adjustment.isEmpty());
    EXPECT_EQ(r.adjustmentText(), c.adjustment);
    EXPECT_EQ(r.totalText(), c.total);
    EXPECT_EQ(r.hasChange(), c.change.has_value());
    EXPECT_EQ(r.changeText(), c.changeText);
  }
}

// A default-constructed receipt has to answer each of these getters with an empty value, since it
// holds no order to read from.
TEST(ReceiptOrder, WithoutAnOrderNothingIsInventedButThePaymentMethodRowStays) {
  ReceiptOrder r;
  EXPECT_FALSE(r.hasOrder());
  EXPECT_TRUE(r.showsPaymentMethod());
  EXPECT_EQ(r.dateText(), "");
  EXPECT_EQ(r.cashierName(), "");
  EXPECT_TRUE(r.lines().isEmpty());
  EXPECT_EQ(r.totalText(), "");
  EXPECT_FALSE(r.hasChange());
}

TEST(ReceiptOrder, LinesNameTheirPricesAndMarkDiscounts) {
  OrderWithDetails o;
  // One line for each way a price can be set: a custom price below the list price, a plain price
  // with a fractional quantity, and an effective price that equals the list price.
  o.products = {line(12000, 2, 10000), line(4500, 0.25), line(1000, 1, 0, 1000.0)};
  const auto lines = ReceiptOrder(o).lines();
  ASSERT_EQ(lines.size(), 3);
  const auto first = lines[0].toMap();
  // Numbering starts at 1, while the list index starts at 0.
  EXPECT_EQ(first["number"].toInt(), 1);
  EXPECT_TRUE(first["discounted"].toBool());
  EXPECT_EQ(first["listTotal"].toString(), "24,000");
  EXPECT_EQ(first["discountedPrice"].toString(), "10,000");
  EXPECT_EQ(first["discountedTotal"].toString(), "20,000");
  // A fractional quantity is written with three decimals, so 0.25 becomes "0.250".
  EXPECT_EQ(lines[1].toMap()["quantity"].toString(), "0.250");
  EXPECT_FALSE(lines[1].toMap()["discounted"].toBool());
  // A price-type price equal to the list price is no discount.
  EXPECT_FALSE(lines[2].toMap()["discounted"].toBool());
}

TEST(TestDataGenerator, TheSamplesHoldTheirLinesAndPaymentsAndANewIdEachTime) {
  const auto ru = TestDataGenerator::generateRussianTestOrder();
  const auto en = TestDataGenerator::generateEnglishTestOrder();
  EXPECT_EQ(ru.products.size(), 4);
  EXPECT_EQ(ru.payments.size(), 2);
  EXPECT_EQ(ru.products.first().productName, "Борщ украинский");
  EXPECT_EQ(ru.order.totalPrice, 1200000.0);
  EXPECT_EQ(en.products.size(), 3);
  EXPECT_EQ(en.payments.size(), 1);
  EXPECT_EQ(en.order.externalId, 12345);
  EXPECT_FALSE(ru.salesman || ru.client || en.salesman || en.client);
  // Fatal on purpose: the next two checks dereference both cashiers.
  ASSERT_TRUE(ru.cashier && en.cashier);
  EXPECT_TRUE(ru.cashier->isAdmin);
  EXPECT_EQ(en.cashier->password, "***");
  for (const auto& order : {ru, en})
    for (const auto& l : order.products) {
      EXPECT_EQ(l.orderId, order.order.id);
      EXPECT_EQ(l.date, order.order.date);
      // In the samples a line's id repeats its product id.
      EXPECT_EQ(l.id, l.productId);
    }
  // The set drops duplicates, so its size is 3 only if all ids differ. The second Russian sample
  // is there to catch an id that is fixed per sample.
  QSet<QString> ids{ru.order.id, en.order.id,
                    TestDataGenerator::generateRussianTestOrder().order.id};
  EXPECT_EQ(ids.size(), 3);
}

}  // namespace
