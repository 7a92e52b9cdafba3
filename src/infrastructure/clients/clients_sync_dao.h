#pragma once
// What the periodic synchronisation needs to upload customers: the customers and ledger entries
// the server does not have yet, and the marking of what it accepted. Errors of the database reach
// the caller.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "domain/clients/client_records.h"
#include "domain/sync/sync_backlog.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

class ClientsSyncDao {
 public:
  explicit ClientsSyncDao(std::shared_ptr<AppDatabase> db);

  // Never accepted by the server (external_id 0) or changed since, deleted and inactive ones
  // included; oldest first. Customers the server refused wait for a resend instead.
  QCoro::Task<QList<Client>> getUnsyncedClients();
  // The customer as it would go up, whatever its state; none when there is no such row.
  QCoro::Task<std::optional<Client>> getClientForUpload(QString clientId);
  // The customer's own entries not yet uploaded, oldest first; entries of orders go up with
  // their orders, never here.
  QCoro::Task<QList<ClientTransaction>> getUnsyncedClientTransactionsForClient(QString clientId);
  // One transaction: each answer's server id stored on its customer, its bar code (the empty
  // text when the answer has none), and its refusal, if any, cleared. The customer is marked synced only when it still is as `sent` (the
  // rows read for the upload): one edited while the upload was on the way stays unsynced for the
  // next one. Without `sent`, every answered customer is marked synced.
  QCoro::Task<> updateClientExternalIds(QList<SyncedClientsEntity> syncedClients,
                                        QList<Client> sent = {});
  // Marks as synced exactly the customer's entries that went up with the upload; an entry
  // written while the upload was under way stays unsynced, and so does its customer, for the
  // next one.
  QCoro::Task<> markClientTransactionsAsSynced(QString clientId, QStringList uploadedIds);
  // The server refused these customers. Nothing is deleted: each customer and its ledger stay,
  // unsynced and marked refused with the server's reason, out of the periodic upload until a
  // resend is taken. The refusal is logged. Returns how many customers were marked.
  QCoro::Task<int> markInvalidatedClients(QList<RecordRefusal> refusals);

 private:
  std::shared_ptr<AppDatabase> m_db;
};

}  // namespace kelvu
