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
#include "domain/sync/till_owner.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

class OrderDao {
 public:
  static constexpr int kUploadPageSize = 50;

  explicit OrderDao(std::shared_ptr<AppDatabase> db);

  // At most 50 orders not yet accepted by the server and not rejected, oldest first, each
  // with its details. Orders without lines are never uploaded, so they are passed over before
  // the 50 are counted and cannot hold up the others. Orders whose last answers did not confirm
  // them come after all the others, so that they cannot hold back newer orders. An order whose
  // customer the server has not given an id yet waits for it, so that it never goes up without
  // its customer. Only orders made at `till`.
  QCoro::Task<QList<OrderWithDetails>> getUnSyncedOrders(TillOwner till);
  QCoro::Task<std::optional<OrderWithDetails>> getOrderById(QString orderId);
  QCoro::Task<OrderWithDetails> getOrderWithDetails(Order order);
  // In one transaction, the answers to an upload of `sent` (the rows as they were read for it):
  // an order given a usable id gets it and is valid and visible again, its refusal gone, while
  // it is still as sent (one refunded while the upload was on its way goes up again). An order
  // answered without a usable id, or left out, goes up again behind the others, and after
  // kUnconfirmedUploadsLimit such answers in a row is marked refused without words (not taken).
  // Answers naming orders that were not sent change nothing.
  QCoro::Task<AnswersStored> updateExternalIdsWithList(QList<SyncOrderRequestEntity> answers,
                                                       QList<Order> sent);
  // Marks the orders as refused by the server, each with its reason; gives the number of rows
  // changed.
  QCoro::Task<int> updateInvalidatedOrders(QList<RecordRefusal> refusals);
  // The server answered these orders, each sent alone, with a failure while it took the others:
  // after kUnconfirmedUploadsLimit uploads in a row that did not get one taken, it is marked
  // refused with that answer. Gives the ids now marked.
  QCoro::Task<QStringList> countFailedUploads(QList<RecordRefusal> failures);
  // A resend of the order, listed as not taken or refused, failed, as `told` tells. Its receipt
  // and its row in the log-out show that latest failure. When the answer leaves open whether
  // the server took it (`mayHaveBeenTaken`), it counts from now on as one the server may hold,
  // as one never confirmed, also when it was refused before; otherwise the server took none of
  // it, and a refusal in the server's words stands.
  QCoro::Task<> noteFailedResend(QString orderId, QString told, bool mayHaveBeenTaken);

 private:
  std::shared_ptr<AppDatabase> m_db;
};

}  // namespace kelvu
