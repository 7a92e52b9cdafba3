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
#include "domain/sync/till_owner.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

class ClientsSyncDao {
 public:
  explicit ClientsSyncDao(std::shared_ptr<AppDatabase> db);

  static constexpr int kUploadPageSize = 50;

  // At most 50 customers never accepted by the server (external_id 0) or changed since, deleted
  // and inactive ones included; oldest first, those whose last answers did not confirm them
  // after the others. Customers the server refused wait for a resend instead. Only customers
  // made at `till`.
  QCoro::Task<QList<Client>> getUnsyncedClients(TillOwner till);
  // The customer as it would go up, whatever its state; none when there is no such row.
  QCoro::Task<std::optional<Client>> getClientForUpload(QString clientId);
  // The customer's own entries not yet uploaded, oldest first; entries of orders go up with
  // their orders, never here. Only entries made at `till`.
  QCoro::Task<QList<ClientTransaction>> getUnsyncedClientTransactionsForClient(QString clientId,
                                                                               TillOwner till);
  // A customer as an upload carried it: the row read for it and the ids of the ledger entries
  // that went with it.
  struct SentCustomer {
    Client row;
    QStringList entries;
  };
  // One transaction, the answers to an upload of `sent`: a customer given a usable id gets it,
  // with its bar code (the empty text when the answer has none), and loses any refusal; it is
  // marked synced only while it is still as sent (one edited while the upload was on its way
  // stays unsynced). Exactly the ledger entries the answer gives a server id are marked synced.
  // A customer answered without a usable id, left out, or with an entry not confirmed goes up
  // again behind the others (keeping the id it has), and after kUnconfirmedUploadsLimit such
  // answers in a row is marked refused without words. Answers naming customers that were not
  // sent change nothing.
  QCoro::Task<AnswersStored> storeUploadAnswers(QList<SyncedClientsEntity> answers,
                                                QList<SentCustomer> sent);
  // The server refused these customers. Nothing is deleted: each customer and its ledger stay,
  // unsynced and marked refused with the server's reason, out of the periodic upload until a
  // resend is taken. The refusal is logged. Returns how many customers were marked.
  QCoro::Task<int> markInvalidatedClients(QList<RecordRefusal> refusals);
  // The server answered these customers, each sent alone, with a failure while it took the
  // others: after kUnconfirmedUploadsLimit uploads in a row that did not get one taken, it is
  // marked refused with that answer. Gives the ids now marked.
  QCoro::Task<QStringList> countFailedUploads(QList<RecordRefusal> failures);

 private:
  std::shared_ptr<AppDatabase> m_db;
};

}  // namespace kelvu
