/*
 * Carries out the order operations of the repository by passing them to the DAO, with the refund
 * as the exception. A refund runs on the database directly, because it joins steps of the order
 * reads, the ledger and the DAO in one transaction. The two history queries share one DAO call and
 * differ in the staff filter and the log text. Parameters that are no longer needed are moved
 * onward.
 */
#include "infrastructure/orders/orders_repository.h"

#include "core/logging.h"
#include "infrastructure/orders/order_ledger.h"
#include "infrastructure/orders/order_reads.h"

namespace kelvu {

OrdersRepository::OrdersRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<OrdersDao> dao)
    : m_db(std::move(db)), m_dao(std::move(dao)) {}

QCoro::Task<OrderWithDetails> OrdersRepository::orderSubmitted(
    OrdersCompanion order, QList<OrdersProductsCompanion> lines,
    QList<OrderPaymentMethodsCompanion> payments) {
  co_return co_await m_dao->submitOrderEfficiently(std::move(order), std::move(lines),
                                                   std::move(payments));
}

// Reads the order afresh by its id, so the refund rests on the stored state and not on a copy held
// by the caller. The lambda may capture orderId by reference: the parameter lives in this
// coroutine's frame, which stays until the awaited run has ended.
QCoro::Task<OrderWithDetails> OrdersRepository::refundOrder(QString orderId) {
  // The money goes back to the customer's ledger in the refund's own transaction: a refused
  // ledger entry leaves the order, the stock and the ledger as they were.
  co_return co_await m_db->run([&](db::Connection& c) {
    // Declared outside the transaction's lambda to carry the result out of it.
    OrderWithDetails refunded;
    c.transaction([&] {
      const OrderWithDetails details = orders::readOrderDetails(c, orderId);
      // Checked before the ledger is touched; the read and this test share the transaction with
      // the writes below.
      if (details.order.isRefunded)
        throw LocalFailureException(QStringLiteral("The order ") + orderId +
                                    QStringLiteral(" is already refunded"));
      // An empty id names no customer, as at the sale.
      if (details.order.clientId && !details.order.clientId->isEmpty())
        orders::writeRefundLedger(c, *details.order.clientId, orderId, details.order.staffId,
                                  details.payments);
      refunded = OrdersDao::refundOn(c, details);
    });
    return refunded;
  });
}

QCoro::Task<OrderWithDetails> OrdersRepository::getOrderDetails(QString orderId) {
  co_return co_await m_dao->getOrderDetailsEfficiently(std::move(orderId));
}

// The DAO's row count is dropped, so a call that changed no row looks the same to the caller as
// one that hid an order.
QCoro::Task<> OrdersRepository::hideOrder(QString orderId) {
  co_await m_dao->hideOrder(std::move(orderId));
}

QCoro::Task<OrderHistoryEntity> OrdersRepository::getCashierOrders(int pageSize, int offset,
                                                                   qint64 staffId) {
  // The staff id fills the optional filter, which getAllOrders leaves empty.
  auto page = co_await m_dao->getOrderHistory(pageSize, offset, staffId);
  // Logs the number of all matching orders, then the size of this page: with 45 matches, offset 40
  // and page size 20 it reads 45, 5.
  devLog(QStringLiteral("totalOrdersCount: %1, %2").arg(page.count).arg(page.orders.size()),
         QStringLiteral("OrdersRepository"));
  co_return page;
}

QCoro::Task<OrderHistoryEntity> OrdersRepository::getAllOrders(int pageSize, int offset) {
  auto page = co_await m_dao->getOrderHistory(pageSize, offset);
  devLog(QStringLiteral("totalOrdersCount: %1, %2 ").arg(page.count).arg(page.orders.size()),
         QStringLiteral("OrdersRepository"));
  co_return page;
}

db::Subscription OrdersRepository::watchOrderHistory(
    int pageSize, int offset, std::optional<qint64> staffId, QObject* receiver,
    std::function<void(const OrderHistoryEntity&)> onData,
    std::function<void(const LocalFailureException&)> onError) {
  return m_dao->watchOrderHistory(pageSize, offset, staffId, receiver, std::move(onData),
                                  std::move(onError));
}

db::Subscription OrdersRepository::watchOrders(
    qint64 staffId, QObject* receiver, std::function<void(const QList<Order>&)> onData,
    std::function<void(const LocalFailureException&)> onError) {
  return m_dao->watchOrders(staffId, receiver, std::move(onData), std::move(onError));
}

}  // namespace kelvu
