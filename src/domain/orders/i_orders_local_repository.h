#pragma once
// The one way the sales logic and the order-history screens store, read, refund and hide
// orders.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "domain/orders/order_with_details.h"
#include "infrastructure/datasources/database.h"

namespace kelvu {

class IOrdersLocalRepository {
 public:
  virtual ~IOrdersLocalRepository() = default;

  // Stores the sale in one transaction, together with the customer's ledger entries for the
  // payments made from the prepaid balance (method id 0) or on debt (method id -1); callers
  // write no ledger entries of their own for a sale. Gives the order as stored.
  virtual QCoro::Task<OrderWithDetails> orderSubmitted(
      OrdersCompanion order, QList<OrdersProductsCompanion> lines,
      QList<OrderPaymentMethodsCompanion> payments) = 0;
  // Refunds the order, gives the customer's balance and debt payments back and raises the
  // stock, all in one transaction; an order that is already refunded is refused.
  virtual QCoro::Task<OrderWithDetails> refundOrder(QString orderId) = 0;
  virtual QCoro::Task<OrderWithDetails> getOrderDetails(QString orderId) = 0;
  virtual QCoro::Task<> hideOrder(QString orderId) = 0;
  virtual QCoro::Task<OrderHistoryEntity> getCashierOrders(int pageSize, int offset,
                                                           qint64 staffId) = 0;
  virtual QCoro::Task<OrderHistoryEntity> getAllOrders(int pageSize, int offset) = 0;
  // The page getCashierOrders (or, without a staff id, getAllOrders) reads, read again after
  // every change of the orders: a refund, an upload, a resend.
  virtual db::Subscription watchOrderHistory(
      int pageSize, int offset, std::optional<qint64> staffId, QObject* receiver,
      std::function<void(const OrderHistoryEntity&)> onData,
      std::function<void(const LocalFailureException&)> onError = {}) = 0;
  // The staff member's orders that are not hidden and either not uploaded or from the last
  // day (counted from the moment of this call), newest first; again after every change.
  virtual db::Subscription watchOrders(
      qint64 staffId, QObject* receiver, std::function<void(const QList<Order>&)> onData,
      std::function<void(const LocalFailureException&)> onError = {}) = 0;
};

}  // namespace kelvu
