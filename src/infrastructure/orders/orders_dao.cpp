#include "infrastructure/orders/orders_dao.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <charconv>
#include <cmath>

#include "infrastructure/datasources/tables/table_writer.h"
#include "infrastructure/orders/order_ledger.h"
#include "infrastructure/orders/order_reads.h"

namespace kelvu {

using db::Connection;

OrdersDao::OrdersDao(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

QString OrdersDao::sqlNumber(double value) {
  // Not a finite number: the statement fails on the NOT NULL stock instead of writing a
  // wrong one.
  if (!std::isfinite(value)) return QStringLiteral("NULL");
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  QString text = QString::fromLatin1(buffer, result.ptr - buffer);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
    text += QStringLiteral(".0");
  return text;
}

QString OrdersDao::stockStatement(const QList<std::pair<qint64, double>>& lines, double sign) {
  QList<qint64> keys;
  QHash<qint64, double> sums;
  QStringList ids;
  for (const auto& [productId, quantity] : lines) {
    if (!sums.contains(productId)) {
      keys << productId;
      sums.insert(productId, 0.0);
    }
    sums[productId] += sign * quantity;
    ids << QString::number(productId);
  }
  QStringList clauses;
  for (const qint64 key : keys)
    clauses << QStringLiteral("WHEN id = %1 THEN in_stock + %2")
                   .arg(QString::number(key), sqlNumber(sums.value(key)));
  // A sale never takes the stock below zero: a weighed scan may put more in a cart than the
  // stock on record (the goods are on the scale), and the stock then ends at zero. A stock
  // already below zero is left as it is.
  const QString sold =
      sign < 0 ? QStringLiteral("MAX(MIN(in_stock, 0.0), CASE\n") : QStringLiteral("(CASE\n");
  return QStringLiteral(
             "UPDATE products\n"
             "  SET in_stock = %3"
             "    %1\n"
             "    ELSE in_stock\n"
             "  END)\n"
             "  WHERE id IN (%2)")
      .arg(clauses.join(QLatin1Char(' ')), ids.join(QLatin1Char(',')), sold);
}

OrderWithDetails OrdersDao::submitOn(Connection& c, const OrdersCompanion& order,
                                     const QList<OrdersProductsCompanion>& lines,
                                     const QList<OrderPaymentMethodsCompanion>& payments) {
  const qint64 rowid = db::insert(c, order);
  // The caller makes the id; read it back so an order written without one still has its own.
  const QString orderId =
      c.selectOne(QStringLiteral("SELECT id FROM orders WHERE rowid = ?"), {rowid})
          ->value(QStringLiteral("id"))
          .toString();
  const qint64 cartId = order.cartId.value();

  QList<std::pair<qint64, double>> sold;
  for (OrdersProductsCompanion line : lines) {
    line.id = Value<qint64>::absent();
    line.orderId = orderId;
    db::insert(c, line);
    sold.append({line.productId.value(), line.quantity.value()});
  }
  if (!sold.isEmpty()) c.execute(stockStatement(sold, -1.0));

  QList<OrderPaymentMethod> written;
  for (const auto& payment : payments) {
    OrderPaymentMethodsCompanion row;
    row.orderId = orderId;
    row.paymentMethod = payment.paymentMethod;
    row.paymentMethodId = payment.paymentMethodId;
    row.amount = payment.amount;
    db::insert(c, row);
    written.append(OrderPaymentMethod{0, orderId, payment.paymentMethod.value(),
                                      payment.paymentMethodId.value(), payment.amount.value()});
  }

  const std::optional<QString> clientId =
      order.clientId.present() ? order.clientId.value() : std::nullopt;
  if (clientId && !clientId->isEmpty()) {
    const std::optional<qint64> staffId =
        order.staffId.present() ? order.staffId.value() : std::nullopt;
    orders::writeSaleLedger(c, *clientId, orderId, staffId, written);
  }

  // What the cart holds beyond what is sold (a line a tap or a scan wrote after the screen took
  // the cart for this order) is not sold, and stays to be sold next.
  QHash<qint64, qint64> soldThousandths;
  for (const auto& [productId, quantity] : sold)
    soldThousandths[productId] += std::llround(quantity * 1000);
  struct Unsold {
    qint64 productId;
    double quantity;
    double customPrice;
  };
  QList<Unsold> unsold;
  for (const auto& row : c.select(QStringLiteral("SELECT product_id, quantity, custom_price FROM "
                                                 "cart_items WHERE cart_id = ? ORDER BY id"),
                                  {cartId})) {
    const qint64 productId = row.value(QStringLiteral("product_id")).toLongLong();
    const qint64 rest = std::llround(row.value(QStringLiteral("quantity")).toDouble() * 1000) -
                        soldThousandths.value(productId);
    if (rest > 0)
      unsold.append(
          {productId, double(rest) / 1000, row.value(QStringLiteral("custom_price")).toDouble()});
  }
  const auto soldCart =
      c.selectOne(QStringLiteral("SELECT name FROM carts WHERE id = ?"), {cartId});

  // The sold cart ends here, with its order: its id now has an order, so a cart left behind
  // (a stop before the screen removed it, or another buyer selected by then) could never be
  // sold again. Its lines go with it, and what was not sold moves to a cart of the same name.
  c.execute(QStringLiteral("DELETE FROM cart_items WHERE cart_id = ?"), {cartId});
  c.execute(QStringLiteral("DELETE FROM carts WHERE id = ?"), {cartId});
  qint64 unsoldCart = 0;
  if (!unsold.isEmpty()) {
    CartsCompanion next;
    next.name = soldCart ? soldCart->value(QStringLiteral("name")).toString() : QString();
    unsoldCart = db::insert(c, next);
    for (const auto& line : unsold) {
      CartItemsCompanion item;
      item.cartId = unsoldCart;
      item.productId = line.productId;
      item.quantity = line.quantity;
      item.customPrice = line.customPrice;
      db::insert(c, item);
    }
  }

  if (!sold.isEmpty()) {
    QStringList ids;
    for (const auto& line : sold) ids << QString::number(line.first);
    const QString idList = ids.join(QLatin1Char(','));
    // Other carts may hold more of a sold product than is left: sold-out lines go, the rest
    // are lowered to the stock.
    c.execute(QStringLiteral("DELETE FROM cart_items\n"
                             "  WHERE product_id IN (\n"
                             "    SELECT id FROM products WHERE id IN (%1) AND in_stock <= 0\n"
                             "  )")
                  .arg(idList));
    c.execute(
        QStringLiteral("UPDATE cart_items\n"
                       "  SET quantity = MIN(quantity, (SELECT in_stock FROM products WHERE id = "
                       "cart_items.product_id))\n"
                       "  WHERE product_id IN (%1)")
            .arg(idList));
  }
  // Nothing may be left of the unsold once the stock is weighed: no empty buyer comes of it.
  if (unsoldCart)
    c.execute(QStringLiteral("DELETE FROM carts WHERE id = ? AND NOT EXISTS (SELECT 1 FROM "
                             "cart_items WHERE cart_id = ?)"),
              {unsoldCart, unsoldCart});
  return orders::readOrderDetails(c, orderId);
}

OrderWithDetails OrdersDao::refundOn(Connection& c, const OrderWithDetails& order) {
  OrdersCompanion changes;
  changes.externalId = std::optional<qint64>();
  changes.isRefunded = true;
  changes.refundDateTime = std::optional<QDateTime>(QDateTime::currentDateTime());
  // The flag is tested in the same statement that sets it: a second refund of the same order
  // must not raise the stock (or give money back) twice.
  const int changed =
      db::update(c, changes, QStringLiteral("id = ? AND is_refunded = 0"), {order.order.id});
  if (changed == 0) {
    if (!orders::readOrder(c, order.order.id))
      throw LocalFailureException(QStringLiteral("No order with id ") + order.order.id);
    throw LocalFailureException(QStringLiteral("The order ") + order.order.id +
                                QStringLiteral(" is already refunded"));
  }
  if (!order.products.isEmpty()) {
    QList<std::pair<qint64, double>> lines;
    for (const auto& line : order.products) lines.append({line.productId, line.quantity});
    c.execute(stockStatement(lines, 1.0));
  }
  return orders::readOrderDetails(c, order.order.id);
}

QCoro::Task<OrderWithDetails> OrdersDao::submitOrderEfficiently(
    OrdersCompanion order, QList<OrdersProductsCompanion> lines,
    QList<OrderPaymentMethodsCompanion> payments) {
  co_return co_await m_db->run([&](Connection& c) {
    OrderWithDetails stored;
    c.transaction([&] { stored = submitOn(c, order, lines, payments); });
    return stored;
  });
}

QCoro::Task<OrderWithDetails> OrdersDao::refundOrderEfficiently(OrderWithDetails order) {
  co_return co_await m_db->run([&](Connection& c) {
    OrderWithDetails refunded;
    c.transaction([&] { refunded = refundOn(c, order); });
    return refunded;
  });
}

QCoro::Task<OrderWithDetails> OrdersDao::getOrderDetailsEfficiently(QString orderId) {
  co_return co_await m_db->run([&](Connection& c) { return orders::readOrderDetails(c, orderId); });
}

QCoro::Task<int> OrdersDao::hideOrder(QString orderId) {
  co_return co_await m_db->run([&](Connection& c) {
    OrdersCompanion changes;
    changes.isHidden = true;
    return db::update(c, changes, QStringLiteral("id = ?"), {orderId});
  });
}

QCoro::Task<OrderHistoryEntity> OrdersDao::getOrderHistory(int pageSize, int offset,
                                                           std::optional<qint64> staffId) {
  co_return co_await m_db->run(
      [&](Connection& c) { return orderHistoryOn(c, pageSize, offset, staffId); });
}

db::Subscription OrdersDao::watchOrderHistory(
    int pageSize, int offset, std::optional<qint64> staffId, QObject* receiver,
    std::function<void(const OrderHistoryEntity&)> onData,
    std::function<void(const LocalFailureException&)> onError) {
  return m_db->watch<OrderHistoryEntity>(
      {QStringLiteral("orders")},
      [pageSize, offset, staffId](Connection& c) {
        return orderHistoryOn(c, pageSize, offset, staffId);
      },
      receiver, std::move(onData), std::move(onError));
}

OrderHistoryEntity OrdersDao::orderHistoryOn(Connection& c, int pageSize, int offset,
                                             std::optional<qint64> staffId) {
  orders::ensureOrderIndices(c);
  OrderHistoryEntity page;
  const auto toOrder = [](const db::SqlRow& r) { return Order::fromRow(r); };
  if (staffId) {
    page.orders = c.selectAs(
        QStringLiteral(
            "SELECT * FROM orders WHERE staff_id = ? ORDER BY date DESC LIMIT ? OFFSET ?"),
        {*staffId, pageSize, offset}, toOrder);
    page.count =
        c.selectOne(QStringLiteral("SELECT COUNT(*) as count FROM orders WHERE staff_id = ?"),
                    {*staffId})
            ->value(QStringLiteral("count"))
            .toLongLong();
  } else {
    page.orders =
        c.selectAs(QStringLiteral("SELECT * FROM orders ORDER BY date DESC LIMIT ? OFFSET ?"),
                   {pageSize, offset}, toOrder);
    page.count = c.selectOne(QStringLiteral("SELECT COUNT(*) as count FROM orders"))
                     ->value(QStringLiteral("count"))
                     .toLongLong();
  }
  return page;
}

QList<Order> OrdersDao::recentOrdersOn(Connection& c, qint64 staffId, qint64 cutOff) {
  orders::ensureOrderIndices(c);
  return c.selectAs(QStringLiteral("SELECT * FROM orders WHERE staff_id = ?"
                                   " AND (external_id IS NULL OR date >= ?)"
                                   " AND is_hidden = 0 ORDER BY date DESC"),
                    {staffId, cutOff}, [](const db::SqlRow& r) { return Order::fromRow(r); });
}

db::Subscription OrdersDao::watchOrders(qint64 staffId, QObject* receiver,
                                        std::function<void(const QList<Order>&)> onData,
                                        std::function<void(const LocalFailureException&)> onError) {
  // Fixed when the watch is made: an order uploaded later drops out of the list only when
  // the watch is made again.
  const qint64 cutOff = QDateTime::currentDateTime().toSecsSinceEpoch() - 86400;
  return m_db->watch<QList<Order>>(
      {QStringLiteral("orders")},
      [staffId, cutOff](Connection& c) { return recentOrdersOn(c, staffId, cutOff); }, receiver,
      std::move(onData), std::move(onError));
}

}  // namespace kelvu
