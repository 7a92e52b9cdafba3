/*
 * Builds two fixed sample orders, one in English and one in Russian, as data or as receipt objects
 * for QML. The generators pass literal lines, payments and totals to sample(), which ties them
 * together under one new order id and the current time. Two calls therefore give the same contents
 * but different ids.
 */
#include "presentation/settings/general_settings/printer_settings_components/test_data_generator.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QUuid>

#include "presentation/terminal/order/cheque_components/receipt_order.h"

namespace kelvu {

namespace {

struct SampleLine {
  qint64 id;
  const char* name;
  double price;
  // 0 means no price of its own: the line then counts at `price`.
  double customPrice;
  double quantity;
};
struct SamplePayment {
  qint64 id;
  const char* name;
  qint64 methodId;
  double amount;
};

// The totals are taken as given, not worked out from the lines, so whoever edits a sample has to
// adjust them by hand. `number` serves as cart, staff and cashier id alike.
OrderWithDetails sample(qint64 number, qint64 externalId, double total, double totalWithoutDiscount,
                        StaffUser cashier, std::initializer_list<SampleLine> lines,
                        std::initializer_list<SamplePayment> payments) {
  OrderWithDetails o;
  // A new random id for each call; the lines and payments below carry it as their `orderId`.
  o.order.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  o.order.externalId = externalId;
  o.order.cartId = number;
  o.order.staffId = number;
  o.order.totalPrice = total;
  o.order.totalPriceWithoutDiscount = totalWithoutDiscount;
  o.order.date = QDateTime::currentDateTime();
  // Changes only this function's copy, giving the cashier the same id as the order's `staffId`.
  cashier.id = cashier.userId = number;
  cashier.cashierExternalId = number;
  cashier.password = QStringLiteral("***");  // never a PIN
  o.cashier = cashier;
  for (const auto& l : lines) {
    OrdersProduct line;
    line.id = line.productId = l.id;
    line.cartId = number;
    // The names are UTF-8 literals, and the Russian ones need this decoding to come out right.
    line.productName = QString::fromUtf8(l.name);
    line.productPrice = l.price;
    line.customProductPrice = l.customPrice;
    line.quantity = l.quantity;
    line.orderId = o.order.id;
    line.date = o.order.date;
    o.products.append(line);
  }
  for (const auto& p : payments) {
    OrderPaymentMethod payment;
    payment.id = p.id;
    payment.orderId = o.order.id;
    payment.paymentMethod = QString::fromUtf8(p.name);
    payment.paymentMethodId = p.methodId;
    payment.amount = p.amount;
    o.payments.append(payment);
  }
  return o;
}

StaffUser cashier(const char* username, const char* first, const char* last, const char* phone,
                  bool isAdmin) {
  StaffUser s;
  s.username = QString::fromUtf8(username);
  s.firstName = QString::fromUtf8(first);
  s.lastName = QString::fromUtf8(last);
  s.phoneNumber = QString::fromUtf8(phone);
  s.isAdmin = isAdmin;
  return s;
}

// The receipt has no parent and is handed to the QML engine, whose garbage collector deletes it
// once no script refers to it. C++ code must not keep the pointer.
QObject* forQml(OrderWithDetails order) {
  auto* receipt = new ReceiptOrder(std::move(order));
  QQmlEngine::setObjectOwnership(receipt, QQmlEngine::JavaScriptOwnership);
  return receipt;
}

}  // namespace

OrderWithDetails TestDataGenerator::generateEnglishTestOrder() {
  // The full prices give 2 * 250000 + 180000 + 320000 = 1000000, the custom ones 2 * 200000 +
  // 180000 + 270000 = 850000, which the single payment covers.
  return sample(1, 12345, 850000, 1000000,
                cashier("john.smith", "John", "Smith", "+998 90 123 45 67", false),
                {{1, "Coffee Americano", 250000, 200000, 2},
                 {2, "Croissant with Ham", 180000, 0, 1},
                 {3, "Caesar Salad", 320000, 270000, 1}},
                {{1, "Cash", 1, 850000}});
}

OrderWithDetails TestDataGenerator::generateRussianTestOrder() {
  // The full prices give 450000 + 350000 + 2 * 200000 + 150000 = 1350000. Two payments split the
  // total: 700000 + 500000 = 1200000.
  return sample(2, 54321, 1200000, 1350000,
                cashier("ivan.petrov", "Иван", "Петров", "+998 91 765 43 21", true),
                {{4, "Борщ украинский", 450000, 400000, 1},
                 {5, "Котлета по-киевски", 350000, 0, 1},
                 {6, "Салат Оливье", 200000, 180000, 2},
                 {7, "Хлеб чёрный", 150000, 0, 1}},
                {{2, "Банковская карта", 2, 700000}, {3, "Наличные", 1, 500000}});
}

// Each call builds another receipt, so a caller that wants one stable object has to keep the
// first.
QObject* TestDataGenerator::englishTestOrder() const { return forQml(generateEnglishTestOrder()); }

QObject* TestDataGenerator::russianTestOrder() const { return forQml(generateRussianTestOrder()); }

}  // namespace kelvu

#include "moc_test_data_generator.cpp"
