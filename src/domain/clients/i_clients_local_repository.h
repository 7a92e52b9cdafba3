#pragma once
// The local customers for the rest of the system: lists, look-ups, the balance ledger, the
// customer screens' writes, the ledger entries of orders and the server's downloads. Errors of
// the database reach the caller unchanged (LocalFailureException); a watch hands them to its
// error callback. A look-up that finds nobody gives an empty optional.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "domain/clients/client_records.h"
#include "infrastructure/datasources/database.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

class IClientsLocalRepository {
 public:
  template <typename T>
  using OnData = std::function<void(const T&)>;
  using OnError = std::function<void(const LocalFailureException&)>;

  virtual ~IClientsLocalRepository() = default;

  // Not deleted, by first then last name; the active lists hold status 1 only.
  virtual db::Subscription watchClients(QObject* receiver, OnData<QList<Client>> onData,
                                        OnError onError = {}) = 0;
  virtual db::Subscription watchActiveClients(QObject* receiver, OnData<QList<Client>> onData,
                                              OnError onError = {}) = 0;
  virtual db::Subscription watchClientsWithBalance(QObject* receiver,
                                                   OnData<QList<ClientWithBalance>> onData,
                                                   OnError onError = {}) = 0;
  virtual db::Subscription watchActiveClientsWithBalance(QObject* receiver,
                                                         OnData<QList<ClientWithBalance>> onData,
                                                         OnError onError = {}) = 0;

  virtual QCoro::Task<std::optional<Client>> getClientById(QString clientId) = 0;
  virtual QCoro::Task<std::optional<Client>> getClientByQRCodeId(QString qrCodeId) = 0;
  virtual QCoro::Task<std::optional<Client>> getClientByBarcodeId(QString barcodeId) = 0;
  virtual QCoro::Task<double> getClientBalance(QString clientId) = 0;
  virtual QCoro::Task<QList<ClientTransaction>> getClientBalanceHistory(QString clientId) = 0;
  virtual QCoro::Task<QList<ClientTransactionWithStaff>> getClientBalanceHistoryWithStaff(
      QString clientId) = 0;

  virtual QCoro::Task<> addClient(ClientsCompanion client) = 0;
  // Stamped now and unsynced.
  virtual QCoro::Task<> updateClient(Client client) = 0;
  // Soft deletion.
  virtual QCoro::Task<> deleteClient(QString clientId) = 0;
  virtual QCoro::Task<> updateClientStatus(QString id, qint64 status) = 0;
  // A manual adjustment: positive adds funds, negative withdraws; no limit is checked. The
  // customer becomes unsynced so that the entry goes up with it.
  virtual QCoro::Task<> updateClientBalance(QString clientId, double amount, QString description,
                                            qint64 staffId, std::optional<qint64> accountId) = 0;
  // The entry of an order payment (minus the amount) or refund (plus it); the customer is not
  // touched and the entry never goes up with it.
  virtual QCoro::Task<> updateClientBalanceWithOrder(QString clientId, double amount,
                                                     QString description, QString orderId,
                                                     qint64 staffId) = 0;
  virtual QCoro::Task<> updateAllClients(QList<RemoteClientEntity> clients) = 0;
};

}  // namespace kelvu
