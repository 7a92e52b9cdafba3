#include "infrastructure/clients/clients_sync_dao.h"

#include <QHash>

#include "core/logging.h"

namespace kelvu {

namespace {

constexpr int kIdsPerQuery = 100;

QString placeholders(qsizetype count) {
  QStringList marks;
  for (qsizetype i = 0; i < count; ++i) marks << QStringLiteral("?");
  return marks.join(QStringLiteral(", "));
}

}  // namespace

ClientsSyncDao::ClientsSyncDao(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

QCoro::Task<QList<Client>> ClientsSyncDao::getUnsyncedClients() {
  co_return co_await m_db->run([&](db::Connection& c) {
    return c.selectAs(QStringLiteral("SELECT * FROM clients WHERE (external_id = 0 OR synced = 0) "
                                     "AND refusal_reason IS NULL ORDER BY created_at ASC"),
                      {}, [](const db::SqlRow& row) { return Client::fromRow(row); });
  });
}

QCoro::Task<std::optional<Client>> ClientsSyncDao::getClientForUpload(QString clientId) {
  co_return co_await m_db->run([&](db::Connection& c) -> std::optional<Client> {
    const auto row = c.selectOne(QStringLiteral("SELECT * FROM clients WHERE id = ?"), {clientId});
    if (!row) return std::nullopt;
    return Client::fromRow(*row);
  });
}

QCoro::Task<QList<ClientTransaction>> ClientsSyncDao::getUnsyncedClientTransactionsForClient(
    QString clientId) {
  co_return co_await m_db->run([&](db::Connection& c) {
    return c.selectAs(QStringLiteral("SELECT * FROM client_transactions WHERE client_id = ? AND "
                                     "synced = 0 AND order_id IS NULL ORDER BY created_at ASC"),
                      {clientId},
                      [](const db::SqlRow& row) { return ClientTransaction::fromRow(row); });
  });
}

QCoro::Task<> ClientsSyncDao::updateClientExternalIds(QList<SyncedClientsEntity> syncedClients,
                                                      QList<Client> sent) {
  QHash<QString, Client> asSent;
  for (const auto& row : sent) asSent.insert(row.id, row);
  co_await m_db->run([&](db::Connection& c) {
    c.transaction([&] {
      for (const auto& answer : syncedClients) {
        // The server's card code replaces ours, also when it has none: a card the server
        // no longer knows must not go on finding the customer.
        c.execute(QStringLiteral("UPDATE clients SET external_id = ?, barcode_id = ?, "
                                 "refusal_reason = NULL WHERE id = ?"),
                  {answer.externalId, answer.barcodeId, answer.offlineId});
        const auto it = asSent.constFind(answer.offlineId);
        if (it == asSent.constEnd()) {
          c.execute(QStringLiteral("UPDATE clients SET synced = 1 WHERE id = ?"),
                    {answer.offlineId});
          continue;
        }
        // Unchanged since it was read: every field the upload carried, and its stamp.
        const Client& row = *it;
        c.execute(
            QStringLiteral("UPDATE clients SET synced = 1 WHERE id = ? AND first_name = ? "
                           "AND last_name = ? AND phone_number IS ? AND gender = ? AND "
                           "status = ? AND is_deleted = ? AND updated_at = ?"),
            {row.id, db::toSql(row.firstName), db::toSql(row.lastName), db::toSql(row.phoneNumber),
             row.gender, row.status, db::toSql(row.isDeleted), db::toSql(row.updatedAt)});
      }
    });
  });
}

QCoro::Task<> ClientsSyncDao::markClientTransactionsAsSynced(QString clientId,
                                                             QStringList uploadedIds) {
  co_await m_db->run([&](db::Connection& c) {
    c.transaction([&] {
      for (qsizetype start = 0; start < uploadedIds.size(); start += kIdsPerQuery) {
        const QStringList chunk = uploadedIds.mid(start, kIdsPerQuery);
        QVariantList params{clientId};
        for (const auto& id : chunk) params << id;
        c.execute(QStringLiteral("UPDATE client_transactions SET synced = 1 WHERE client_id = ? "
                                 "AND id IN (") +
                      placeholders(chunk.size()) + QLatin1Char(')'),
                  params);
      }
      // An entry written while the upload was on the way keeps its customer for the next one.
      c.execute(QStringLiteral("UPDATE clients SET synced = 0 WHERE id = ? AND synced = 1 AND "
                               "EXISTS (SELECT 1 FROM client_transactions t WHERE t.client_id = "
                               "clients.id AND t.synced = 0 AND t.order_id IS NULL)"),
                {clientId});
    });
  });
}

QCoro::Task<int> ClientsSyncDao::markInvalidatedClients(QList<RecordRefusal> refusals) {
  if (refusals.isEmpty()) co_return 0;
  const int marked = co_await m_db->run([&](db::Connection& c) {
    int count = 0;
    c.transaction([&] {
      for (const auto& refusal : refusals) {
        c.execute(QStringLiteral("UPDATE clients SET refusal_reason = ?, synced = 0 WHERE id = ?"),
                  {refusal.reason, refusal.id});
        count += c.changes();
      }
    });
    return count;
  });
  QStringList named;
  for (const auto& refusal : refusals)
    named << refusal.id + QStringLiteral(" (") + refusal.reason + QLatin1Char(')');
  devLogError(QStringLiteral("The server refused %1 customers; they are kept, marked refused: ")
                      .arg(marked) +
                  named.join(QStringLiteral(", ")),
              QStringLiteral("ClientsSyncDao"));
  co_return marked;
}

}  // namespace kelvu
