#include "infrastructure/clients/clients_dao.h"

#include <QHash>
#include <QSet>
#include <QUuid>
#include <cmath>
#include <optional>

#include "core/logging.h"
#include "infrastructure/datasources/like_pattern.h"
#include "domain/clients/ledger_descriptions.h"
#include "infrastructure/datasources/tables/table_writer.h"
#include "infrastructure/staff/staff_mapper.h"

namespace kelvu {

namespace {

constexpr int kIdsPerQuery = 100;

QVariant now() { return db::toSql(QDateTime::currentDateTime()); }

QString placeholders(qsizetype count) {
  QStringList marks;
  for (qsizetype i = 0; i < count; ++i) marks << QStringLiteral("?");
  return marks.join(QStringLiteral(", "));
}

QList<Client> selectClients(db::Connection& c, const QString& where, const QVariantList& params) {
  return c.selectAs(QStringLiteral("SELECT * FROM clients WHERE ") + where, params,
                    [](const db::SqlRow& row) { return Client::fromRow(row); });
}

// The customers that `where` keeps, read again on every write to them.
db::Subscription watchClients(AppDatabase& db, const QString& where, QObject* receiver,
                              ClientsDao::OnData<QList<Client>> onData,
                              ClientsDao::OnError onError) {
  return db.watch<QList<Client>>(
      {QStringLiteral("clients")},
      [where](db::Connection& c) { return selectClients(c, where, {}); }, receiver,
      std::move(onData), std::move(onError));
}

std::optional<Client> firstClient(db::Connection& c, const QString& where,
                                  const QVariantList& params) {
  const auto rows = selectClients(c, where + QStringLiteral(" LIMIT 1"), params);
  if (rows.isEmpty()) return std::nullopt;
  return rows.first();
}

QList<ClientWithBalance> clientsWithBalance(db::Connection& c, std::optional<int> statusFilter) {
  QString sql = QStringLiteral(
      "SELECT c.id, c.external_id, c.first_name, c.last_name, c.phone_number, c.gender, "
      "c.created_at, c.updated_at, c.qr_code_id, c.synced, c.status, c.is_deleted, "
      "c.barcode_id, c.avatar, c.refusal_reason, c.unconfirmed_uploads, c.organization_id, "
      "c.pos_terminal_id, COALESCE(SUM(ct.amount), 0.0) as total_balance "
      "FROM clients c "
      "LEFT JOIN client_transactions ct ON c.id = ct.client_id "
      "WHERE c.is_deleted = 0");
  QVariantList params;
  if (statusFilter) {
    sql += QStringLiteral(" AND c.status = ?");
    params << *statusFilter;
  }
  sql += QStringLiteral(" GROUP BY c.id ORDER BY c.first_name ASC, c.last_name ASC");
  return c.selectAs(sql, params, [](const db::SqlRow& row) {
    return ClientWithBalance{Client::fromRow(row),
                             row.value(QStringLiteral("total_balance")).toDouble()};
  });
}

// The balances the server can know of, per customer with entries; none for a customer with an
// entry still on its way (their own entry not yet uploaded, or an entry of an order the server
// has not taken in its present state, a refund among them). Such a customer is not reconciled
// until everything has gone up: the server's balance may or may not hold the entry already (an
// answer can be lost after the server applied it), so no difference can be trusted; the same
// holds for an order listed as not taken that still counts as unconfirmed (its answers did not
// confirm it, or the server failed it, or a resend got no answer). Entries of orders the server
// refused, and has not been sent since, are not counted: it holds none of them.
QHash<QString, std::optional<double>> settledBalances(db::Connection& c,
                                                      const QStringList& clientIds) {
  QHash<QString, std::optional<double>> sums;
  for (qsizetype start = 0; start < clientIds.size(); start += kIdsPerQuery) {
    const QStringList chunk = clientIds.mid(start, kIdsPerQuery);
    QVariantList params;
    for (const auto& id : chunk) params << id;
    const auto rows = c.select(
        QStringLiteral(
            "SELECT t.client_id, "
            "SUM(CASE WHEN o.id IS NOT NULL AND o.external_id IS NULL THEN 0.0 ELSE t.amount END)"
            " AS settled, "
            "SUM(CASE WHEN (t.order_id IS NULL AND t.synced = 0) OR (o.id IS NOT NULL AND "
            "o.external_id IS NULL AND (o.invalidated = 0 OR o.unconfirmed_uploads > 0)) "
            "THEN 1 ELSE 0 END) AS pending "
            "FROM client_transactions t LEFT JOIN orders o ON o.id = t.order_id "
            "WHERE t.client_id IN (") +
            placeholders(chunk.size()) + QStringLiteral(") GROUP BY t.client_id"),
        params);
    for (const auto& row : rows) {
      const QString id = row.value(QStringLiteral("client_id")).toString();
      if (row.value(QStringLiteral("pending")).toLongLong() > 0)
        sums.insert(id, std::nullopt);
      else
        sums.insert(id, row.value(QStringLiteral("settled")).toDouble());
    }
  }
  return sums;
}

void softDeleteClients(db::Connection& c, const QList<RemoteClientEntity>& deleted) {
  for (qsizetype start = 0; start < deleted.size(); start += kIdsPerQuery) {
    const auto chunk = deleted.mid(start, kIdsPerQuery);
    QVariantList params{now()};
    for (const auto& client : chunk) params << client.id;
    // A customer with changes or money not yet uploaded stays unsynced: its upload still
    // carries them (marked deleted), so that nothing taken here is lost with the customer.
    c.execute(QStringLiteral("UPDATE clients SET updated_at = ?, is_deleted = 1 "
                             "WHERE external_id IN (") +
                  placeholders(chunk.size()) + QLatin1Char(')'),
              params);
  }
}

void upsertClients(db::Connection& c, const QList<RemoteClientEntity>& kept) {
  static const QString sql = QStringLiteral(
      "INSERT INTO clients (id, external_id, barcode_id, first_name, last_name, avatar, "
      "phone_number, qr_code_id, gender, created_at, updated_at, synced, status, is_deleted) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, 0) "
      "ON CONFLICT(id) DO UPDATE SET external_id = excluded.external_id, "
      "barcode_id = excluded.barcode_id, first_name = excluded.first_name, "
      "last_name = excluded.last_name, avatar = excluded.avatar, "
      "phone_number = excluded.phone_number, qr_code_id = excluded.qr_code_id, "
      "gender = excluded.gender, created_at = excluded.created_at, "
      "updated_at = excluded.updated_at, synced = excluded.synced, status = excluded.status, "
      "is_deleted = excluded.is_deleted "
      // A customer changed here and not uploaded yet keeps its changes for the upload.
      "WHERE clients.synced = 1");
  QList<db::Statement> statements;
  statements.reserve(kept.size());
  for (const auto& client : kept) {
    statements.append({sql,
                       {client.generateLocalId(), client.id, db::toSql(client.barcodeId),
                        db::toSql(client.firstName), db::toSql(client.lastName),
                        db::toSql(client.avatar), db::toSql(client.phone), db::toSql(client.uuid),
                        ClientsDao::mapGenderToInt(client.gender), db::toSql(client.date), now(),
                        client.status}});
  }
  c.batch(statements);
}

void syncBalances(db::Connection& c, const QList<RemoteClientEntity>& kept) {
  // The last occurrence of a local id is the one the upsert left in the table.
  QHash<QString, qsizetype> lastIndex;
  QStringList ids;
  for (qsizetype i = 0; i < kept.size(); ++i) {
    const QString id = kept[i].generateLocalId();
    if (!lastIndex.contains(id)) ids << id;
    lastIndex[id] = i;
  }
  const auto balances = settledBalances(c, ids);
  static const QString sql = QStringLiteral(
      "INSERT INTO client_transactions (id, client_id, amount, description, created_at, synced) "
      "VALUES (?, ?, ?, ?, ?, 1)");
  QList<db::Statement> entries;
  for (qsizetype i = 0; i < kept.size(); ++i) {
    const QString id = kept[i].generateLocalId();
    if (lastIndex.value(id) != i) continue;
    const auto local = balances.value(id, 0.0);
    if (!local) continue;
    const double difference = kept[i].balance - *local;
    if (std::abs(difference) < ClientsDao::kBalanceTolerance) continue;
    entries.append(
        {sql,
         {QUuid::createUuid().toString(QUuid::WithoutBraces), id, difference,
          QString(ledger_descriptions::kBalanceSync), now()}});
  }
  if (!entries.isEmpty()) c.batch(entries);
}

}  // namespace

ClientsDao::ClientsDao(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

db::Subscription ClientsDao::watchAllClients(QObject* receiver, OnData<QList<Client>> onData,
                                             OnError onError) {
  return watchClients(*m_db,
                      QStringLiteral("is_deleted = 0 ORDER BY first_name ASC, last_name ASC"),
                      receiver, std::move(onData), std::move(onError));
}

db::Subscription ClientsDao::watchActiveClients(QObject* receiver, OnData<QList<Client>> onData,
                                                OnError onError) {
  return watchClients(*m_db,
                      QStringLiteral("is_deleted = 0 AND status = 1 ORDER BY first_name ASC, "
                                     "last_name ASC"),
                      receiver, std::move(onData), std::move(onError));
}

db::Subscription ClientsDao::watchActiveClientsWithBalance(QObject* receiver,
                                                           OnData<QList<ClientWithBalance>> onData,
                                                           OnError onError) {
  return watchClientsWithBalance(1, receiver, std::move(onData), std::move(onError));
}

db::Subscription ClientsDao::watchClientsWithBalance(std::optional<int> statusFilter,
                                                     QObject* receiver,
                                                     OnData<QList<ClientWithBalance>> onData,
                                                     OnError onError) {
  return m_db->watch<QList<ClientWithBalance>>(
      {QStringLiteral("clients"), QStringLiteral("client_transactions")},
      [statusFilter](db::Connection& c) { return clientsWithBalance(c, statusFilter); }, receiver,
      std::move(onData), std::move(onError));
}

QCoro::Task<std::optional<Client>> ClientsDao::getClientById(QString clientId) {
  co_return co_await m_db->run([&](db::Connection& c) {
    return firstClient(c, QStringLiteral("id = ? AND is_deleted = 0"), {clientId});
  });
}

QCoro::Task<std::optional<Client>> ClientsDao::getClientByQRCodeId(QString qrCodeId) {
  // Customers downloaded without a QR code hold the empty text.
  if (qrCodeId.isEmpty()) co_return std::nullopt;
  co_return co_await m_db->run([&](db::Connection& c) {
    return firstClient(c, QStringLiteral("qr_code_id = ? AND status = 1 AND is_deleted = 0"),
                       {qrCodeId});
  });
}

QCoro::Task<std::optional<Client>> ClientsDao::getClientByBarcodeId(QString barcode) {
  const QString code = barcode.trimmed();
  // Customers without a card hold the empty code, and an empty pattern contains everything.
  if (code.isEmpty()) co_return std::nullopt;
  co_return co_await m_db->run([&](db::Connection& c) -> std::optional<Client> {
    if (auto exact = firstClient(
            c, QStringLiteral("barcode_id = ? AND status = 1 AND is_deleted = 0"), {code}))
      return exact;
    return firstClient(
        c, QStringLiteral("barcode_id LIKE ? ESCAPE '\\' AND status = 1 AND is_deleted = 0"),
        {db::containsPattern(code)});
  });
}

QCoro::Task<double> ClientsDao::getClientBalance(QString clientId) {
  co_return co_await m_db->run([&](db::Connection& c) {
    const auto row = c.selectOne(QStringLiteral("SELECT COALESCE(SUM(amount), 0.0) as "
                                                "total_balance FROM client_transactions "
                                                "WHERE client_id = ?"),
                                 {clientId});
    return row ? row->value(QStringLiteral("total_balance")).toDouble() : 0.0;
  });
}

QCoro::Task<QList<ClientTransaction>> ClientsDao::getClientBalanceHistory(QString clientId) {
  co_return co_await m_db->run([&](db::Connection& c) {
    return c.selectAs(QStringLiteral("SELECT * FROM client_transactions WHERE client_id = ? "
                                     "ORDER BY created_at DESC"),
                      {clientId},
                      [](const db::SqlRow& row) { return ClientTransaction::fromRow(row); });
  });
}

QCoro::Task<QList<ClientTransactionWithStaff>> ClientsDao::getClientBalanceHistoryWithStaff(
    QString clientId) {
  co_return co_await m_db->run([&](db::Connection& c) {
    const QString sql =
        QStringLiteral("SELECT ") +
        selectColumnsAs(db::schema::clientTransactions(), QStringLiteral("client_transactions")) +
        QStringLiteral(", ") +
        selectColumnsAs(db::schema::staffMembers(), QStringLiteral("staff_members")) +
        QStringLiteral(", ") + selectColumnsAs(db::schema::users(), QStringLiteral("users")) +
        QStringLiteral(
            " FROM client_transactions "
            "LEFT OUTER JOIN staff_members ON staff_members.id = client_transactions.staff_id "
            "LEFT OUTER JOIN users ON users.id = staff_members.user_id "
            "WHERE client_transactions.client_id = ? "
            "ORDER BY client_transactions.created_at DESC");
    return c.selectAs(sql, {clientId}, [](const db::SqlRow& row) {
      ClientTransactionWithStaff entry;
      entry.transaction = ClientTransaction::fromRow(row, QStringLiteral("client_transactions"));
      if (!db::isSqlNull(row.value(QStringLiteral("staff_members.id"))) &&
          !db::isSqlNull(row.value(QStringLiteral("users.id")))) {
        entry.staff = StaffMapper::toStaffMemberEntity(
            StaffMember::fromRow(row, QStringLiteral("staff_members")),
            User::fromRow(row, QStringLiteral("users")));
      }
      return entry;
    });
  });
}

QCoro::Task<qint64> ClientsDao::insertClient(ClientsCompanion companion) {
  co_return co_await m_db->run([&](db::Connection& c) { return db::insert(c, companion); });
}

QCoro::Task<bool> ClientsDao::updateClient(Client client) {
  // Only what the customer form edits: the server's id, card codes, status and deletion may
  // have been written by a synchronisation since the form read the row.
  co_return co_await m_db->run([&](db::Connection& c) {
    c.execute(QStringLiteral("UPDATE clients SET first_name = ?, last_name = ?, phone_number = ?, "
                             "gender = ?, updated_at = ?, synced = 0 WHERE id = ?"),
              {db::toSql(client.firstName), db::toSql(client.lastName),
               db::toSql(client.phoneNumber), client.gender, now(), client.id});
    return c.changes() > 0;
  });
}

QCoro::Task<bool> ClientsDao::deleteClient(QString clientId) {
  co_return co_await m_db->run([&](db::Connection& c) {
    c.execute(QStringLiteral("UPDATE clients SET is_deleted = 1, synced = 0, updated_at = ? "
                             "WHERE id = ?"),
              {now(), clientId});
    return c.changes() > 0;
  });
}

QCoro::Task<bool> ClientsDao::updateClientStatus(QString id, qint64 status) {
  co_return co_await m_db->run([&](db::Connection& c) {
    c.execute(QStringLiteral("UPDATE clients SET status = ?, synced = 0, updated_at = ? "
                             "WHERE id = ?"),
              {status, now(), id});
    return c.changes() > 0;
  });
}

QCoro::Task<qint64> ClientsDao::insertClientBalance(ClientTransactionsCompanion companion) {
  co_return co_await m_db->run([&](db::Connection& c) {
    qint64 rowid = 0;
    // One transaction: an upload between the two writes must never see the entry with its
    // customer still marked synced.
    c.transaction([&] {
      rowid = db::insert(c, companion);
      if (companion.clientId.present())
        c.execute(QStringLiteral("UPDATE clients SET updated_at = ?, synced = 0 WHERE id = ?"),
                  {now(), companion.clientId.value()});
    });
    return rowid;
  });
}

QCoro::Task<qint64> ClientsDao::insertClientBalanceWithOrder(
    ClientTransactionsCompanion companion) {
  co_return co_await m_db->run([&](db::Connection& c) { return db::insert(c, companion); });
}

QCoro::Task<> ClientsDao::updateAllClients(QList<RemoteClientEntity> clients) {
  co_await m_db->waitForMigration();
  // The walk over the list (a log line per customer) runs on the database's thread with the
  // writes: a full download of ten thousand customers would otherwise hold the UI thread.
  co_await m_db->run([&](db::Connection& c) {
    // Let go of here too, off the UI thread.
    const auto given = std::move(clients);
    QList<RemoteClientEntity> deleted;
    QList<RemoteClientEntity> kept;
    for (const auto& client : given) {
      devLog(QStringLiteral("client: ") + valueText(client.isDeleted));
      // A deletion without a server id would match every customer the server never accepted
      // (external_id 0) and hide them all.
      if (client.isDeleted && client.id == 0) continue;
      (client.isDeleted ? deleted : kept).append(client);
    }
    c.transaction([&] {
      if (!deleted.isEmpty()) softDeleteClients(c, deleted);
      if (!kept.isEmpty()) {
        upsertClients(c, kept);
        syncBalances(c, kept);
      }
    });
  });
}

qint64 ClientsDao::mapGenderToInt(const std::optional<QString>& gender) {
  if (!gender) return 0;
  const QString g = gender->toLower();
  if (g == QLatin1String("m") || g == QLatin1String("male")) return 1;
  if (g == QLatin1String("f") || g == QLatin1String("female")) return 2;
  return 0;
}

}  // namespace kelvu
