/*
 * Gives the application its view of the locally stored customers: an IClientsLocalRepository whose
 * calls are answered by a ClientsDao. Lists arrive through watches that call back, single
 * customers and ledgers through awaited tasks, and balance changes are added as ledger entries.
 */
#pragma once

#include <memory>

#include "domain/clients/i_clients_local_repository.h"
#include "infrastructure/clients/clients_dao.h"

namespace kelvu {

class ClientsRepository : public IClientsLocalRepository {
 public:
  explicit ClientsRepository(std::shared_ptr<ClientsDao> dao);

  // A default argument follows the static type of the call, so the empty onError here serves calls
  // on this class; calls through the interface use what the interface declares.
  db::Subscription watchClients(QObject* receiver, OnData<QList<Client>> onData,
                                OnError onError = {}) override;
  db::Subscription watchActiveClients(QObject* receiver, OnData<QList<Client>> onData,
                                      OnError onError = {}) override;
  db::Subscription watchClientsWithBalance(QObject* receiver,
                                           OnData<QList<ClientWithBalance>> onData,
                                           OnError onError = {}) override;
  db::Subscription watchActiveClientsWithBalance(QObject* receiver,
                                                 OnData<QList<ClientWithBalance>> onData,
                                                 OnError onError = {}) override;

  QCoro::Task<std::optional<Client>> getClientById(QString clientId) override;
  // The look-ups by code find active customers only, so a customer found by id can be missing
  // here.
  QCoro::Task<std::optional<Client>> getClientByQRCodeId(QString qrCodeId) override;
  QCoro::Task<std::optional<Client>> getClientByBarcodeId(QString barcodeId) override;
  QCoro::Task<double> getClientBalance(QString clientId) override;
  QCoro::Task<QList<ClientTransaction>> getClientBalanceHistory(QString clientId) override;
  QCoro::Task<QList<ClientTransactionWithStaff>> getClientBalanceHistoryWithStaff(
      QString clientId) override;

  QCoro::Task<> addClient(ClientsCompanion client) override;
  QCoro::Task<> updateClient(Client client) override;
  QCoro::Task<> deleteClient(QString clientId) override;
  QCoro::Task<> updateClientStatus(QString id, qint64 status) override;
  QCoro::Task<> updateClientBalance(QString clientId, double amount, QString description,
                                    qint64 staffId, std::optional<qint64> accountId) override;
  QCoro::Task<> updateClientBalanceWithOrder(QString clientId, double amount, QString description,
                                             QString orderId, qint64 staffId) override;
  QCoro::Task<> updateAllClients(QList<RemoteClientEntity> clients) override;

 private:
  // Keeps the DAO alive as long as the repository; a running coroutine holds only the this
  // pointer, so the repository must outlive the tasks it returned.
  std::shared_ptr<ClientsDao> m_dao;
};

}  // namespace kelvu
