#include "infrastructure/orders/order_dao.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include "infrastructure/datasources/tables/table_writer.h"
#include "infrastructure/orders/order_reads.h"

namespace kelvu {

using db::Connection;

OrderDao::OrderDao(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

QCoro::Task<QList<OrderWithDetails>> OrderDao::getUnSyncedOrders(QStringList putLast) {
  co_return co_await m_db->run([&putLast](Connection& c) {
    // One bound list, however many orders wait.
    const QString last = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(putLast)).toJson(QJsonDocument::Compact));
    const auto pending = c.selectAs(
        QStringLiteral("SELECT * FROM orders o WHERE o.external_id IS NULL AND o.invalidated = 0"
                       " AND EXISTS (SELECT 1 FROM orders_products l WHERE l.order_id = o.id)"
                       // The server knows a customer only by its id: an order waits for it.
                       " AND NOT EXISTS (SELECT 1 FROM clients k WHERE k.id = o.client_id"
                       " AND (k.external_id IS NULL OR k.external_id <= 0))"
                       " ORDER BY o.id IN (SELECT value FROM json_each(?)) ASC, o.date ASC"
                       " LIMIT ?"),
        {last, kUploadPageSize}, [](const db::SqlRow& r) { return Order::fromRow(r); });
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

QCoro::Task<QStringList> OrderDao::updateExternalIdsWithList(
    QList<SyncOrderRequestEntity> orders, QList<Order> sent) {
  QHash<QString, Order> asSent;
  for (const auto& row : sent) asSent.insert(row.id, row);
  co_return co_await m_db->run([&](Connection& c) {
    QStringList stored;
    c.transaction([&] {
      for (const auto& answer : orders) {
        if (answer.externalId < 0) continue;
        OrdersCompanion changes;
        changes.externalId = std::optional<qint64>(answer.externalId);
        changes.invalidated = false;
        changes.isHidden = false;
        changes.refusalReason = std::optional<QString>();
        const auto it = asSent.constFind(answer.offlineId);
        int changed = 0;
        if (it == asSent.constEnd()) {
          changed = db::update(c, changes, QStringLiteral("id = ?"), {answer.offlineId});
        } else {
          // A refund sets both columns in one statement; unchanged, the server holds this
          // state.
          changed = db::update(c, changes,
                               QStringLiteral("id = ? AND external_id IS ? AND is_refunded = ? "
                                              "AND refund_date_time IS ?"),
                               {answer.offlineId, db::toSql(it->externalId),
                                db::toSql(it->isRefunded), db::toSql(it->refundDateTime)});
        }
        if (changed > 0 && !stored.contains(answer.offlineId)) stored << answer.offlineId;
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
        changed += db::update(c, changes, QStringLiteral("id = ?"), {refusal.id});
      }
    });
    return changed;
  });
}

}  // namespace kelvu
