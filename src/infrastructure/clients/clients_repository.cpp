/*
 * Hands customer reads, watches and writes to one shared ClientsDao, moving the arguments along
 * and keeping no data between calls. Reads return what the DAO gives; writes drop its row id or
 * bool, so a caller learns of trouble only through a raised error. Balance changes do more: a
 * ledger entry is built here and stamped with the current time, and the DAO method chosen decides
 * whether the customer is marked for upload.
 */
#include "infrastructure/clients/clients_repository.h"

namespace kelvu {

ClientsRepository::ClientsRepository(std::shared_ptr<ClientsDao> dao) : m_dao(std::move(dao)) {}

db::Subscription ClientsRepository::watchClients(QObject* receiver, OnData<QList<Client>> onData,
                                                 OnError onError) {
  return m_dao->watchAllClients(receiver, std::move(onData), std::move(onError));
}

db::Subscription ClientsRepository::watchActiveClients(QObject* receiver,
                                                       OnData<QList<Client>> onData,
                                                       OnError onError) {
  return m_dao->watchActiveClients(receiver, std::move(onData), std::move(onError));
}

db::Subscription ClientsRepository::watchClientsWithBalance(QObject* receiver,
                                                            OnData<QList<ClientWithBalance>> onData,
                                                            OnError onError) {
  // No status filter, so inactive customers come along too; the active-only watch has its own DAO
  // call.
  return m_dao->watchClientsWithBalance(std::nullopt, receiver, std::move(onData),
                                        std::move(onError));
}

db::Subscription ClientsRepository::watchActiveClientsWithBalance(
    QObject* receiver, OnData<QList<ClientWithBalance>> onData, OnError onError) {
  return m_dao->watchActiveClientsWithBalance(receiver, std::move(onData), std::move(onError));
}

QCoro::Task<std::optional<Client>> ClientsRepository::getClientById(QString clientId) {
  co_return co_await m_dao->getClientById(std::move(clientId));
}

QCoro::Task<std::optional<Client>> ClientsRepository::getClientByQRCodeId(QString qrCodeId) {
  co_return co_await m_dao->getClientByQRCodeId(std::move(qrCodeId));
}

QCoro::Task<std::optional<Client>> ClientsRepository::getClientByBarcodeId(QString barcodeId) {
  co_return co_await m_dao->getClientByBarcodeId(std::move(barcodeId));
}

QCoro::Task<double> ClientsRepository::getClientBalance(QString clientId) {
  co_return co_await m_dao->getClientBalance(std::move(clientId));
}

QCoro::Task<QList<ClientTransaction>> ClientsRepository::getClientBalanceHistory(QString clientId) {
  co_return co_await m_dao->getClientBalanceHistory(std::move(clientId));
}

QCoro::Task<QList<ClientTransactionWithStaff>> ClientsRepository::getClientBalanceHistoryWithStaff(
    QString clientId) {
  co_return co_await m_dao->getClientBalanceHistoryWithStaff(std::move(clientId));
}

// first_name and last_name must be set in the companion; the new row's rowid is not passed on.
QCoro::Task<> ClientsRepository::addClient(ClientsCompanion client) {
  co_await m_dao->insertClient(std::move(client));
}

// Only the names, phone and gender of the record are saved, so a status changed in it is not
// stored here and has to go through updateClientStatus.
QCoro::Task<> ClientsRepository::updateClient(Client client) {
  co_await m_dao->updateClient(std::move(client));
}

QCoro::Task<> ClientsRepository::deleteClient(QString clientId) {
  co_await m_dao->deleteClient(std::move(clientId));
}

QCoro::Task<> ClientsRepository::updateClientStatus(QString id, qint64 status) {
  co_await m_dao->updateClientStatus(std::move(id), status);
}

// The amount is a change, not the new total: balances are summed from the ledger, so an entry of
// -4 on a balance of 10 makes the next read 6.
QCoro::Task<> ClientsRepository::updateClientBalance(QString clientId, double amount,
                                                     QString description, qint64 staffId,
                                                     std::optional<qint64> accountId) {
  ClientTransactionsCompanion entry;
  entry.clientId = clientId;
  entry.amount = amount;
  entry.description = description;
  entry.staffId = std::optional<qint64>(staffId);
  entry.accountId = accountId;
  entry.createdAt = QDateTime::currentDateTime();
  // This DAO call also marks the customer unsynced; without that, the upload would pass over a
  // customer the server already has, and the entry with it.
  co_await m_dao->insertClientBalance(std::move(entry));
}

QCoro::Task<> ClientsRepository::updateClientBalanceWithOrder(QString clientId, double amount,
                                                              QString description, QString orderId,
                                                              qint64 staffId) {
  ClientTransactionsCompanion entry;
  entry.clientId = clientId;
  entry.amount = amount;
  entry.description = description;
  entry.orderId = std::optional<QString>(orderId);
  entry.staffId = std::optional<qint64>(staffId);
  entry.accountId = std::optional<qint64>();
  entry.createdAt = QDateTime::currentDateTime();
  // Leaves the customer's synced mark alone: an entry with an order id is kept out of the customer
  // upload and goes up with its order.
  co_await m_dao->insertClientBalanceWithOrder(std::move(entry));
}

QCoro::Task<> ClientsRepository::updateAllClients(QList<RemoteClientEntity> clients) {
  co_await m_dao->updateAllClients(std::move(clients));
}

}  // namespace kelvu
