#pragma once
// Turns a filled cart into a stored order, refunds and hides orders, and lists them.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "domain/orders/order_with_details.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

class OrdersDao {
 public:
  explicit OrdersDao(std::shared_ptr<AppDatabase> db);

  // In one transaction: the order, its lines and payments, the customer's ledger entries for
  // balance and debt payments, the stock lowered, the sold cart emptied and every other cart
  // brought back within the remaining stock. Gives the stored order.
  QCoro::Task<OrderWithDetails> submitOrderEfficiently(
      OrdersCompanion order, QList<OrdersProductsCompanion> lines,
      QList<OrderPaymentMethodsCompanion> payments);
  // Marks the order refunded and due for upload again and raises the stock of its lines, in
  // one transaction; an order already refunded is refused and nothing changes.
  QCoro::Task<OrderWithDetails> refundOrderEfficiently(OrderWithDetails order);
  QCoro::Task<OrderWithDetails> getOrderDetailsEfficiently(QString orderId);
  // Gives the number of rows changed.
  QCoro::Task<int> hideOrder(QString orderId);

  // One page of orders, newest first, with the number of all matching orders.
  QCoro::Task<OrderHistoryEntity> getOrderHistory(int pageSize, int offset,
                                                  std::optional<qint64> staffId = {});
  // The same page again after every change of the orders.
  db::Subscription watchOrderHistory(int pageSize, int offset, std::optional<qint64> staffId,
                                     QObject* receiver,
                                     std::function<void(const OrderHistoryEntity&)> onData,
                                     std::function<void(const LocalFailureException&)> onError);
  db::Subscription watchOrders(qint64 staffId, QObject* receiver,
                               std::function<void(const QList<Order>&)> onData,
                               std::function<void(const LocalFailureException&)> onError = {});

  // Worker side, for callers that compose these steps into a transaction of their own.
  static OrderWithDetails submitOn(db::Connection& c, const OrdersCompanion& order,
                                   const QList<OrdersProductsCompanion>& lines,
                                   const QList<OrderPaymentMethodsCompanion>& payments);
  static OrderWithDetails refundOn(db::Connection& c, const OrderWithDetails& order);
  // The query of getOrderHistory.
  static OrderHistoryEntity orderHistoryOn(db::Connection& c, int pageSize, int offset,
                                           std::optional<qint64> staffId);
  // The query of watchOrders, with the cut-off in seconds since the epoch.
  static QList<Order> recentOrdersOn(db::Connection& c, qint64 staffId, qint64 cutOff);

  // "UPDATE products SET in_stock = CASE ... END WHERE id IN (...)" adding `sign` times each
  // line's quantity, repeated products summed first.
  static QString stockStatement(const QList<std::pair<qint64, double>>& lines, double sign);
  // The shortest decimal text that reads back as the same double, always with a fraction or
  // an exponent: -2.0, 0.5, 1e+300.
  static QString sqlNumber(double value);

 private:
  std::shared_ptr<AppDatabase> m_db;
};

}  // namespace kelvu
