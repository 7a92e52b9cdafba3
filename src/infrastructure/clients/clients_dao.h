#pragma once
// Reads and local writes of the customers and their balance ledger, and the bulk update from
// the server's customer list. A balance is summed from the ledger on every read; deleted
// customers (is_deleted) are hidden from every list and look-up. Errors of the database reach
// the caller; a watch hands them to its error callback.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "domain/clients/client_records.h"
#include "infrastructure/datasources/app_database.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

class ClientsDao {
 public:
  template <typename T>
  using OnData = std::function<void(const T&)>;
  using OnError = std::function<void(const LocalFailureException&)>;

  // Server and local balances closer than this are taken as equal: half the smallest coin.
  static constexpr double kBalanceTolerance = 0.005;

  explicit ClientsDao(std::shared_ptr<AppDatabase> db);

  // Not deleted, any status, by first then last name.
  db::Subscription watchAllClients(QObject* receiver, OnData<QList<Client>> onData,
                                   OnError onError = {});
  // As above, active (status 1) only.
  db::Subscription watchActiveClients(QObject* receiver, OnData<QList<Client>> onData,
                                      OnError onError = {});
  db::Subscription watchActiveClientsWithBalance(QObject* receiver,
                                                 OnData<QList<ClientWithBalance>> onData,
                                                 OnError onError = {});
  // Without a filter: every customer that is not deleted. Re-runs on writes to the customers
  // and to the ledger.
  db::Subscription watchClientsWithBalance(std::optional<int> statusFilter, QObject* receiver,
                                           OnData<QList<ClientWithBalance>> onData,
                                           OnError onError = {});

  QCoro::Task<std::optional<Client>> getClientById(QString clientId);
  // Active customers only; the empty text matches nobody.
  QCoro::Task<std::optional<Client>> getClientByQRCodeId(QString qrCodeId);
  // Active customers only: an exact code first, else a code that contains the scanned text.
  // A blank text matches nobody.
  QCoro::Task<std::optional<Client>> getClientByBarcodeId(QString barcode);

  QCoro::Task<double> getClientBalance(QString clientId);
  // Newest first.
  QCoro::Task<QList<ClientTransaction>> getClientBalanceHistory(QString clientId);
  QCoro::Task<QList<ClientTransactionWithStaff>> getClientBalanceHistoryWithStaff(QString clientId);

  // Returns the new row's rowid. first_name and last_name must be present.
  QCoro::Task<qint64> insertClient(ClientsCompanion companion);
  // Writes the fields the customer form edits (names, phone, gender), stamped now and
  // unsynced; every other column stays as stored.
  QCoro::Task<bool> updateClient(Client client);
  // Soft deletion: the row and its ledger stay.
  QCoro::Task<bool> deleteClient(QString clientId);
  QCoro::Task<bool> updateClientStatus(QString id, qint64 status);
  // A manual ledger entry; the customer is marked unsynced in the same transaction, so the
  // entry goes up with it at the next upload.
  QCoro::Task<qint64> insertClientBalance(ClientTransactionsCompanion companion);
  // A ledger entry of an order: touches nothing else.
  QCoro::Task<qint64> insertClientBalanceWithOrder(ClientTransactionsCompanion companion);

  // Writes the server's customer list in one transaction: deleted ones soft-deleted (one with
  // changes or ledger entries not yet uploaded stays unsynced, so that they still go up), the others
  // inserted or overwritten, then each balance brought to the server's by one ledger entry.
  // A list naming one local id twice is reconciled once, with its last occurrence.
  QCoro::Task<> updateAllClients(QList<RemoteClientEntity> clients);

  static qint64 mapGenderToInt(const std::optional<QString>& gender);

 private:
  std::shared_ptr<AppDatabase> m_db;
};

}  // namespace kelvu
