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
    return c.selectAs(QStringLiteral("SELECT * FROM clients WHERE external_id = 0 OR synced = 0 "
                                     "ORDER BY created_at ASC"),
                      {}, [](const db::SqlRow& row) { return Client::fromRow(row); });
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
        c.execute(QStringLiteral("UPDATE clients SET external_id = ?, barcode_id = ? WHERE id = ?"),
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

QCoro::Task<int> ClientsSyncDao::markInvalidatedClients(QStringList ids) {
  if (ids.isEmpty()) co_return 0;
  const int kept = co_await m_db->run([&](db::Connection& c) {
    int count = 0;
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerQuery) {
      const QStringList chunk = ids.mid(start, kIdsPerQuery);
      QVariantList params;
      for (const auto& id : chunk) params << id;
      const auto row =
          c.selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM clients WHERE id IN (") +
                          placeholders(chunk.size()) + QLatin1Char(')'),
                      params);
      count += row ? row->value(QStringLiteral("n")).toInt() : 0;
    }
    return count;
  });
  devLogError(QStringLiteral("The server refused the upload of %1 customers; they stay unsynced: ")
                      .arg(kept) +
                  ids.join(QStringLiteral(", ")),
              QStringLiteral("ClientsSyncDao"));
  co_return kept;
}

}  // namespace kelvu
