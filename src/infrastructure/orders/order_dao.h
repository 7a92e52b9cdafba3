#pragma once
// The upload side of the orders: what still has to be sent, one order on request, and the
// server's answers written back.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "domain/orders/order_with_details.h"
#include "domain/orders/sync_order_request_entity.h"
#include "domain/sync/sync_backlog.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

class OrderDao {
 public:
  static constexpr int kUploadPageSize = 50;

  explicit OrderDao(std::shared_ptr<AppDatabase> db);

  // At most 50 orders not yet accepted by the server and not rejected, oldest first, each
  // with its details. Orders without lines are never uploaded, so they are passed over before
  // the 50 are counted and cannot hold up the others. The orders named in `putLast` (sent
  // before and taken without an id) come after all the others, so that they cannot hold back
  // newer orders either. An order whose customer the server has not given an id yet waits
  // for it, so that it never goes up without its customer.
  QCoro::Task<QList<OrderWithDetails>> getUnSyncedOrders(QStringList putLast = {});
  QCoro::Task<std::optional<OrderWithDetails>> getOrderById(QString orderId);
  QCoro::Task<OrderWithDetails> getOrderWithDetails(Order order);
  // In one transaction, for each answer that carries the server's id: the order gets that id
  // and is valid and visible again, its refusal gone. An answer without an id (-1) leaves its
  // order waiting for the next upload. With the rows as they were sent, an answer marks its
  // order only while it is still as sent: an order refunded while the upload was on its way
  // goes up again. Gives the ids of the orders whose answer was stored.
  QCoro::Task<QStringList> updateExternalIdsWithList(QList<SyncOrderRequestEntity> orders,
                                                     QList<Order> sent = {});
  // Marks the orders as refused by the server, each with its reason; gives the number of rows
  // changed.
  QCoro::Task<int> updateInvalidatedOrders(QList<RecordRefusal> refusals);

 private:
  std::shared_ptr<AppDatabase> m_db;
};

}  // namespace kelvu
