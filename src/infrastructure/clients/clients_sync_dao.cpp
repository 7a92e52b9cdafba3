/*
 * Reads out the customers and ledger entries that still have to go up, then writes back what the
 * server said about them. The columns external_id, synced, refusal_reason and unconfirmed_uploads
 * carry a customer's state from one call to the next. A caller reads a page of customers, then the
 * entries of each, and hands the same rows and entry ids to storeUploadAnswers, which compares
 * them with the database to decide what may be marked synced.
 */
#include "infrastructure/clients/clients_sync_dao.h"

#include <QHash>

#include "infrastructure/sync/till_owner_repository.h"
#include "infrastructure/sync/unconfirmed_uploads.h"

namespace kelvu {

namespace {

// Upper limit of ids in one IN list, as SQLite bounds the number of parameters in a statement.
constexpr int kIdsPerQuery = 100;

// Gives "?, ?, ?" for 3: only the marks enter the SQL text, and the ids are bound separately.
QString placeholders(qsizetype count) {
  QStringList marks;
  for (qsizetype i = 0; i < count; ++i) marks << QStringLiteral("?");
  return marks.join(QStringLiteral(", "));
}

}  // namespace

ClientsSyncDao::ClientsSyncDao(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

// The sort key unconfirmed_uploads > 0 is just 0 or 1, so a customer with three unconfirmed
// answers ranks level with one that has a single one, and created_at decides between them.
// Parameters are bound in the order of the marks: the till's first, the page size last.
QCoro::Task<QList<Client>> ClientsSyncDao::getUnsyncedClients(TillOwner till) {
  co_return co_await m_db->run([&](db::Connection& c) {
    return c.selectAs(QStringLiteral("SELECT * FROM clients WHERE ") +
                          TillOwnerRepository::madeAtSql() +
                          QStringLiteral(" AND (external_id = 0 OR synced = 0) AND "
                                         "refusal_reason IS NULL ORDER BY unconfirmed_uploads > 0 "
                                         "ASC, created_at ASC LIMIT ?"),
                      TillOwnerRepository::madeAtParams(till) + QVariantList{kUploadPageSize},
                      [](const db::SqlRow& row) { return Client::fromRow(row); });
  });
}

// Filters on the id alone, so a refused customer, which the page query skips, can still be read.
QCoro::Task<std::optional<Client>> ClientsSyncDao::getClientForUpload(QString clientId) {
  co_return co_await m_db->run([&](db::Connection& c) -> std::optional<Client> {
    const auto row = c.selectOne(QStringLiteral("SELECT * FROM clients WHERE id = ?"), {clientId});
    if (!row) return std::nullopt;
    return Client::fromRow(*row);
  });
}

// The client id must come before the till's parameters, as its mark stands first in the text.
QCoro::Task<QList<ClientTransaction>> ClientsSyncDao::getUnsyncedClientTransactionsForClient(
    QString clientId, TillOwner till) {
  co_return co_await m_db->run([&](db::Connection& c) {
    return c.selectAs(QStringLiteral("SELECT * FROM client_transactions WHERE client_id = ? AND ") +
                          TillOwnerRepository::madeAtSql() +
                          QStringLiteral(" AND synced = 0 AND order_id IS NULL ORDER BY "
                                         "created_at ASC"),
                      QVariantList{clientId} + TillOwnerRepository::madeAtParams(till),
                      [](const db::SqlRow& row) { return ClientTransaction::fromRow(row); });
  });
}

// A row edited during the upload no longer matches the sent values and updated_at, so the synced =
// 1 update misses it and the edit goes up later. The phone is compared with IS because = is not
// true for NULL: a customer without a phone would otherwise stay unsynced.
QCoro::Task<AnswersStored> ClientsSyncDao::storeUploadAnswers(
    QList<SyncedClientsEntity> answers, QList<SentCustomer> sent) {
  // Of several answers for one customer the first counts.
  QHash<QString, SyncedClientsEntity> answerOf;
  for (const auto& answer : answers)
    if (!answerOf.contains(answer.offlineId)) answerOf.insert(answer.offlineId, answer);
  co_return co_await m_db->run([&](db::Connection& c) {
    AnswersStored stored;
    c.transaction([&] {
      for (const auto& [row, entries] : sent) {
        const auto answer = answerOf.constFind(row.id);
        // An external id of 0 means not accepted, the same rule by which getUnsyncedClients picks
        // customers.
        const bool hasId = answer != answerOf.constEnd() && answer->externalId > 0;
        QStringList confirmedEntries;
        if (hasId) {
          // The server's card code replaces ours, also when it has none: a card the server
          // no longer knows must not go on finding the customer.
          c.execute(QStringLiteral("UPDATE clients SET external_id = ?, barcode_id = ?, "
                                   "refusal_reason = NULL WHERE id = ?"),
                    {answer->externalId, answer->barcodeId, row.id});
          // Unchanged since it was read: every field the upload carried, and its stamp.
          c.execute(
              QStringLiteral("UPDATE clients SET synced = 1 WHERE id = ? AND first_name = ? "
                             "AND last_name = ? AND phone_number IS ? AND gender = ? AND "
                             "status = ? AND is_deleted = ? AND updated_at = ?"),
              {row.id, db::toSql(row.firstName), db::toSql(row.lastName),
               db::toSql(row.phoneNumber), row.gender, row.status, db::toSql(row.isDeleted),
               db::toSql(row.updatedAt)});
          // An entry is taken when the answer gives it the server's id.
          for (const auto& entry : answer->balanceHistory)
            if (entry.externalId > 0 && entries.contains(entry.offlineId) &&
                !confirmedEntries.contains(entry.offlineId))
              confirmedEntries << entry.offlineId;
          // 250 confirmed ids go in three statements of 100, 100 and 50; with none the loop does
          // not run.
          for (qsizetype start = 0; start < confirmedEntries.size(); start += kIdsPerQuery) {
            const QStringList chunk = confirmedEntries.mid(start, kIdsPerQuery);
            QVariantList params{row.id};
            for (const auto& id : chunk) params << id;
            c.execute(QStringLiteral("UPDATE client_transactions SET synced = 1 WHERE "
                                     "client_id = ? AND id IN (") +
                          placeholders(chunk.size()) + QLatin1Char(')'),
                      params);
          }
          // An entry not confirmed, or written while the upload was on the way, keeps its
          // customer for the next upload.
          c.execute(QStringLiteral("UPDATE clients SET synced = 0 WHERE id = ? AND synced = 1 AND "
                                   "EXISTS (SELECT 1 FROM client_transactions t WHERE "
                                   "t.client_id = clients.id AND t.synced = 0 AND t.order_id IS "
                                   "NULL)"),
                    {row.id});
        }
        // With three entries sent and two given ids, 2 is not 3 and the answer counts as
        // unconfirmed; with no entries sent, the customer's id alone is enough.
        if (hasId && confirmedEntries.size() == entries.size()) {
          // Starting again from 0 makes the limit apply to unconfirmed answers in a row, not to
          // their total.
          c.execute(QStringLiteral("UPDATE clients SET unconfirmed_uploads = 0 WHERE id = ?"),
                    {row.id});
          // Confirmed means that what was sent has been taken; the row may still be unsynced after
          // a later edit or entry.
          stored.confirmed << row.id;
          continue;
        }
        // Not confirmed, or its money not: it goes again, behind the others, and after a few
        // such answers counts as not taken (refused without words), out of the periodic upload.
        const bool listed = unconfirmed_uploads::count(c, QLatin1String("clients"), row.id);
        (listed ? stored.notTaken : stored.unconfirmed) << row.id;
      }
    });
    return stored;
  });
}

// Marks the customers at once, unlike countFailedUploads, which lets failures add up first.
QCoro::Task<int> ClientsSyncDao::markInvalidatedClients(QList<RecordRefusal> refusals) {
  if (refusals.isEmpty()) co_return 0;
  co_return co_await m_db->run([&](db::Connection& c) {
    return unconfirmed_uploads::markRefused(c, QLatin1String("clients"), refusals,
                                            QStringLiteral("customers"),
                                            QStringLiteral("ClientsSyncDao"));
  });
}

QCoro::Task<QStringList> ClientsSyncDao::countFailedUploads(QList<RecordRefusal> failures) {
  if (failures.isEmpty()) co_return QStringList{};
  co_return co_await m_db->run([&](db::Connection& c) {
    return unconfirmed_uploads::countFailures(c, QLatin1String("clients"), failures,
                                              QStringLiteral("customers"),
                                              QStringLiteral("ClientsSyncDao"));
  });
}

}  // namespace kelvu
