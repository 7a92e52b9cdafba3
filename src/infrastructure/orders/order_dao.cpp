/*
 * Picks the stored orders that still have to be uploaded and writes the outcome of each upload
 * back to their rows. The columns external_id, invalidated and unconfirmed_uploads carry the state
 * between calls: getUnSyncedOrders selects by them and the update methods change them, so an order
 * leaves the queue by gaining an id or by being invalidated. The lambdas capture parameters by
 * reference, which holds because each coroutine awaits run() while its frame, with the by-value
 * parameters, is alive.
 */
#include "infrastructure/orders/order_dao.h"

#include <QHash>
#include <QStringList>

#include "infrastructure/datasources/tables/table_writer.h"
#include "infrastructure/orders/order_reads.h"
#include "infrastructure/sync/till_owner_repository.h"
#include "infrastructure/sync/unconfirmed_uploads.h"

namespace kelvu {

using db::Connection;

OrderDao::OrderDao(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

QCoro::Task<QList<OrderWithDetails>> OrderDao::getUnSyncedOrders(TillOwner till) {
  co_return co_await m_db->run([&](Connection& c) {
    // The bound values follow the text: those of madeAtSql first, the page size last. An order
    // without a customer passes the last NOT EXISTS, as a NULL client_id matches no client. The
    // sort key unconfirmed_uploads > 0 is just 0 or 1, so orders with counts of 1 and 3 rank alike
    // and go by date.
    const auto pending = c.selectAs(
        QStringLiteral("SELECT * FROM orders o WHERE ") +
            TillOwnerRepository::madeAtSql(QStringLiteral("o")) +
            QStringLiteral(" AND o.external_id IS NULL AND o.invalidated = 0"
                       " AND EXISTS (SELECT 1 FROM orders_products l WHERE l.order_id = o.id)"
                       // The server knows a customer only by its id: an order waits for it.
                       " AND NOT EXISTS (SELECT 1 FROM clients k WHERE k.id = o.client_id"
                       " AND (k.external_id IS NULL OR k.external_id <= 0))"
                       " ORDER BY o.unconfirmed_uploads > 0 ASC, o.date ASC LIMIT ?"),
        TillOwnerRepository::madeAtParams(till) + QVariantList{kUploadPageSize},
        [](const db::SqlRow& r) { return Order::fromRow(r); });
    QList<OrderWithDetails> result;
    result.reserve(pending.size());
    for (const auto& order : pending) result.append(orders::readOrderDetails(c, order));
    return result;
  });
}

QCoro::Task<std::optional<OrderWithDetails>> OrderDao::getOrderById(QString orderId) {
  co_return co_await m_db->run([&](Connection& c) -> std::optional<OrderWithDetails> {
    const auto order = orders::readOrder(c, orderId);
    if (!order) return std::nullopt;
    return orders::readOrderDetails(c, *order);
  });
}

QCoro::Task<OrderWithDetails> OrderDao::getOrderWithDetails(Order order) {
  co_return co_await m_db->run([&](Connection& c) { return orders::readOrderDetails(c, order); });
}

QCoro::Task<AnswersStored> OrderDao::updateExternalIdsWithList(
    QList<SyncOrderRequestEntity> answers, QList<Order> sent) {
  QHash<QString, qint64> given;
  // The first usable id for an order wins: answers of 0, 7 and 9 for the same order store 7.
  for (const auto& answer : answers)
    if (answer.externalId > 0 && !given.contains(answer.offlineId))
      given.insert(answer.offlineId, answer.externalId);
  co_return co_await m_db->run([&](Connection& c) {
    AnswersStored stored;
    c.transaction([&] {
      for (const Order& row : sent) {
        const auto id = given.constFind(row.id);
        if (id != given.constEnd()) {
          // The row is written only while it still matches what was sent; IS also matches a NULL,
          // which = never does. If the order was refunded during the upload, is_refunded has gone
          // from 0 to 1, no row matches, and the id lands in `changed` with the row untouched.
          OrdersCompanion changes;
          changes.externalId = std::optional<qint64>(*id);
          changes.invalidated = false;
          changes.isHidden = false;
          changes.refusalReason = std::optional<QString>();
          changes.unconfirmedUploads = 0;
          // A refund sets both columns in one statement; unchanged, the server holds this
          // state.
          const int changed = db::update(
              c, changes,
              QStringLiteral("id = ? AND external_id IS ? AND is_refunded = ? AND "
                             "refund_date_time IS ?"),
              {row.id, db::toSql(row.externalId), db::toSql(row.isRefunded),
               db::toSql(row.refundDateTime)});
          (changed > 0 ? stored.confirmed : stored.changed) << row.id;
          continue;
        }
        // An order absent from the answers and one answered with an id of 0 or less both end up
        // here.
        const bool listed = unconfirmed_uploads::count(c, QLatin1String("orders"), row.id);
        (listed ? stored.notTaken : stored.unconfirmed) << row.id;
      }
    });
    return stored;
  });
}

QCoro::Task<int> OrderDao::updateInvalidatedOrders(QList<RecordRefusal> refusals) {
  if (refusals.isEmpty()) co_return 0;
  co_return co_await m_db->run([&](Connection& c) {
    int changed = 0;
    c.transaction([&] {
      for (const auto& refusal : refusals) {
        OrdersCompanion changes;
        changes.invalidated = true;
        changes.refusalReason = std::optional<QString>(refusal.reason);
        // Refused in words: no longer one whose answers only failed to confirm it.
        changes.unconfirmedUploads = 0;
        changed += db::update(c, changes, QStringLiteral("id = ?"), {refusal.id});
      }
    });
    return changed;
  });
}

QCoro::Task<QStringList> OrderDao::countFailedUploads(QList<RecordRefusal> failures) {
  if (failures.isEmpty()) co_return QStringList{};
  co_return co_await m_db->run([&](Connection& c) {
    return unconfirmed_uploads::countFailures(c, QLatin1String("orders"), failures,
                                              QStringLiteral("orders"), QStringLiteral("OrderDao"));
  });
}

// Both statements touch only an order still marked invalidated. MAX lifts a lower count to the
// limit and keeps a higher one. The other branch needs a count above 0, so an order whose count
// updateInvalidatedOrders set to 0 keeps its reason.
QCoro::Task<> OrderDao::noteFailedResend(QString orderId, QString told, bool mayHaveBeenTaken) {
  co_await m_db->run([&](Connection& c) {
    if (mayHaveBeenTaken)
      c.execute(QStringLiteral("UPDATE orders SET unconfirmed_uploads = MAX(unconfirmed_uploads, "
                               "?), refusal_reason = ? WHERE id = ? AND invalidated = 1"),
                {kUnconfirmedUploadsLimit, told, orderId});
    else
      c.execute(QStringLiteral("UPDATE orders SET refusal_reason = ? WHERE id = ? AND "
                               "invalidated = 1 AND unconfirmed_uploads > 0"),
                {told, orderId});
  });
}

}  // namespace kelvu
