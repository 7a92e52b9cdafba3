/*
 * Declares the order repository that callers reach through IOrdersLocalRepository. It shares
 * ownership of the database and the DAO.
 */
#pragma once

#include <memory>

#include "domain/orders/i_orders_local_repository.h"
#include "infrastructure/datasources/app_database.h"
#include "infrastructure/orders/orders_dao.h"

namespace kelvu {

class OrdersRepository : public IOrdersLocalRepository {
 public:
  OrdersRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<OrdersDao> dao);

  QCoro::Task<OrderWithDetails> orderSubmitted(
      OrdersCompanion order, QList<OrdersProductsCompanion> lines,
      QList<OrderPaymentMethodsCompanion> payments) override;
  // Needs the id alone, as the order's lines, payments and customer are read again inside the
  // refund.
  QCoro::Task<OrderWithDetails> refundOrder(QString orderId) override;
  QCoro::Task<OrderWithDetails> getOrderDetails(QString orderId) override;
  QCoro::Task<> hideOrder(QString orderId) override;
  QCoro::Task<OrderHistoryEntity> getCashierOrders(int pageSize, int offset,
                                                   qint64 staffId) override;
  QCoro::Task<OrderHistoryEntity> getAllOrders(int pageSize, int offset) override;
  // A default argument follows the static type of the call, so a call through the interface takes
  // the default written there, not this one.
  db::Subscription watchOrderHistory(
      int pageSize, int offset, std::optional<qint64> staffId, QObject* receiver,
      std::function<void(const OrderHistoryEntity&)> onData,
      std::function<void(const LocalFailureException&)> onError = {}) override;
  db::Subscription watchOrders(
      qint64 staffId, QObject* receiver, std::function<void(const QList<Order>&)> onData,
      std::function<void(const LocalFailureException&)> onError = {}) override;

 private:
  // Used directly by refundOrder, which opens its own transaction.
  std::shared_ptr<AppDatabase> m_db;
  // Serves the remaining calls, and lends refundOrder its static refundOn step.
  std::shared_ptr<OrdersDao> m_dao;
};

}  // namespace kelvu
