#include "infrastructure/sync/sync_backlog_repository.h"

namespace kelvu {

namespace {

qint64 countOf(db::Connection& c, const QString& sql) {
  const auto row = c.selectOne(sql);
  return row && !row->isEmpty() ? row->first().toLongLong() : 0;
}

}  // namespace

SyncBacklog SyncBacklogRepository::readBacklog(db::Connection& c) {
  SyncBacklog backlog;
  const auto refusedClients =
      c.selectAs(QStringLiteral("SELECT * FROM clients WHERE refusal_reason IS NOT NULL "
                                "ORDER BY created_at ASC, id ASC"),
                 {}, [](const db::SqlRow& row) { return Client::fromRow(row); });
  for (const auto& client : refusedClients) {
    RefusedClient refused;
    refused.client = client;
    refused.reason = client.refusalReason.value_or(QString());
    refused.unconfirmed = client.unconfirmedUploads >= kUnconfirmedUploadsLimit;
    const auto unsent = c.selectOne(
        QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(amount), 0.0) AS total FROM "
                       "client_transactions WHERE client_id = ? AND synced = 0 AND "
                       "order_id IS NULL"),
        {client.id});
    if (unsent) {
      refused.unsentEntries = unsent->value(QStringLiteral("n")).toInt();
      refused.unsentAmount = unsent->value(QStringLiteral("total")).toDouble();
    }
    // Only a customer the back office has no id for holds its orders back.
    if (client.externalId <= 0) {
      for (const auto& row : c.select(QStringLiteral("SELECT id FROM orders WHERE client_id = ? "
                                                     "AND external_id IS NULL AND invalidated = "
                                                     "0 ORDER BY date ASC, id ASC"),
                                      {client.id}))
        refused.heldOrders << row.value(QStringLiteral("id")).toString();
    }
    backlog.refusedClients.append(refused);
  }
  const auto refusedOrders = c.selectAs(
      QStringLiteral("SELECT * FROM orders WHERE invalidated = 1 ORDER BY date ASC, id ASC"), {},
      [](const db::SqlRow& row) { return Order::fromRow(row); });
  for (const auto& order : refusedOrders)
    backlog.refusedOrders.append({order, order.refusalReason.value_or(QString()),
                                  order.unconfirmedUploads >= kUnconfirmedUploadsLimit});
  for (const auto& row : c.select(
           QStringLiteral("SELECT s.*, TRIM(COALESCE(u.first_name, '') || ' ' || "
                          "COALESCE(u.last_name, '')) AS cashier_name FROM sessions s LEFT JOIN "
                          "staff_members m ON m.id = s.staff_id LEFT JOIN users u ON u.id = "
                          "m.user_id WHERE s.refusal_reason IS NOT NULL ORDER BY "
                          "s.start_session_time ASC, s.id ASC"))) {
    const Session shift = Session::fromRow(row);
    backlog.refusedShifts.append({shift, row.value(QStringLiteral("cashier_name")).toString(),
                                  shift.refusalReason.value_or(QString()),
                                  shift.unconfirmedUploads >= kUnconfirmedUploadsLimit});
  }
  // The rows the uploads pick: an order without lines is never sent, and neither is a shift of
  // staff the back office does not know as a cashier.
  backlog.waitingOrders = countOf(
      c, QStringLiteral("SELECT COUNT(*) FROM orders o WHERE o.external_id IS NULL AND "
                        "o.invalidated = 0 AND EXISTS (SELECT 1 FROM orders_products l WHERE "
                        "l.order_id = o.id)"));
  backlog.waitingClients =
      countOf(c, QStringLiteral("SELECT COUNT(*) FROM clients WHERE (external_id = 0 OR synced = "
                                "0) AND refusal_reason IS NULL"));
  backlog.waitingEntries = countOf(
      c, QStringLiteral("SELECT COUNT(*) FROM client_transactions t JOIN clients k ON k.id = "
                        "t.client_id WHERE t.synced = 0 AND t.order_id IS NULL AND "
                        "k.refusal_reason IS NULL"));
  backlog.waitingShifts = countOf(
      c, QStringLiteral("SELECT COUNT(*) FROM sessions s JOIN staff_members m ON m.id = "
                        "s.staff_id WHERE s.synced = 0 AND s.refusal_reason IS NULL AND "
                        "m.cashier_external_id IS NOT NULL"));
  return backlog;
}

QCoro::Task<SyncBacklog> SyncBacklogRepository::getBacklog() {
  co_await m_db->waitForMigration();
  co_return co_await m_db->run([](db::Connection& c) { return readBacklog(c); });
}

db::Subscription SyncBacklogRepository::watchBacklog(QObject* receiver,
                                                     std::function<void(const SyncBacklog&)> onData,
                                                     OnError onError) {
  return m_db->watch<SyncBacklog>(
      {QStringLiteral("clients"), QStringLiteral("client_transactions"), QStringLiteral("orders"),
       QStringLiteral("orders_products"), QStringLiteral("sessions"),
       QStringLiteral("staff_members")},
      [](db::Connection& c) { return readBacklog(c); }, receiver, std::move(onData),
      std::move(onError));
}

}  // namespace kelvu
