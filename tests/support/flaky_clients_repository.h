/*
 * Wraps ClientsRepository so that an overridden write first passes held(), then looks at
 * failWrites, and only then reaches the database through the base class. Reads do not use the
 * gate; they have failure flags of their own, one for the balance history and one for the balance
 * sum. Watches go straight through to the base class and are merely counted. A test may change the
 * switches between calls or while a write is held.
 */
#pragma once
// The real customers repository over a test database, with switches that make its writes or
// reads fail or wait at a gate, and counts of its watches, for tests of the customer screens
// and their state holders.

#include <memory>

#include "infrastructure/clients/clients_dao.h"
#include "infrastructure/clients/clients_repository.h"
#include "support/async.h"

namespace kelvu::test {

class FlakyClientsRepository : public ClientsRepository {
 public:
  explicit FlakyClientsRepository(std::shared_ptr<AppDatabase> db)
      : ClientsRepository(std::make_shared<ClientsDao>(std::move(db))) {}

  QCoro::Task<> addClient(ClientsCompanion client) override {
    co_await held();
    if (failWrites) throw LocalFailureException(QStringLiteral("disk I/O error"));
    co_await ClientsRepository::addClient(std::move(client));
  }
  QCoro::Task<> updateClient(Client client) override {
    co_await held();
    if (failWrites) throw LocalFailureException(QStringLiteral("disk I/O error"));
    co_await ClientsRepository::updateClient(std::move(client));
  }
  QCoro::Task<> deleteClient(QString clientId) override {
    co_await held();
    if (failWrites) throw LocalFailureException(QStringLiteral("disk I/O error"));
    co_await ClientsRepository::deleteClient(std::move(clientId));
  }
  QCoro::Task<> updateClientStatus(QString id, qint64 status) override {
    co_await held();
    if (failWrites) throw LocalFailureException(QStringLiteral("disk I/O error"));
    co_await ClientsRepository::updateClientStatus(std::move(id), status);
  }
  QCoro::Task<> updateClientBalance(QString clientId, double amount, QString description,
                                    qint64 staffId, std::optional<qint64> accountId) override {
    // Counted before the gate, so a test can see that a balance write has begun while it is still
    // held; refused writes count too.
    ++balanceWrites;
    co_await held();
    if (failWrites) throw LocalFailureException(QStringLiteral("disk I/O error"));
    co_await ClientsRepository::updateClientBalance(std::move(clientId), amount,
                                                    std::move(description), staffId, accountId);
  }
  QCoro::Task<QList<ClientTransactionWithStaff>> getClientBalanceHistoryWithStaff(
      QString clientId) override {
    // Raised before the failure check, so a failed read counts as well and a retry shows as a
    // second read.
    ++historyReads;
    if (failReads) throw LocalFailureException(QStringLiteral("database disk image is malformed"));
    co_return co_await ClientsRepository::getClientBalanceHistoryWithStaff(std::move(clientId));
  }
  QCoro::Task<double> getClientBalance(QString clientId) override {
    // Kept apart from failReads, so the history can load while the sum fails, or the reverse.
    if (failBalanceReads)
      throw LocalFailureException(QStringLiteral("database disk image is malformed"));
    co_return co_await ClientsRepository::getClientBalance(std::move(clientId));
  }
  db::Subscription watchClientsWithBalance(QObject* receiver,
                                           OnData<QList<ClientWithBalance>> onData,
                                           OnError onError) override {
    // Both watch methods raise this one counter; it grows with each call and is not lowered when a
    // subscription ends.
    ++balanceWatches;
    return ClientsRepository::watchClientsWithBalance(receiver, std::move(onData),
                                                      std::move(onError));
  }
  db::Subscription watchActiveClientsWithBalance(QObject* receiver,
                                                 OnData<QList<ClientWithBalance>> onData,
                                                 OnError onError) override {
    ++balanceWatches;
    return ClientsRepository::watchActiveClientsWithBalance(receiver, std::move(onData),
                                                            std::move(onError));
  }

  bool failWrites = false;
  bool failReads = false;
  // Reads of the balance (the ledger's sum) fail.
  bool failBalanceReads = false;
  // Writes wait here while it is set and closed.
  Gate* gate = nullptr;
  int balanceWrites = 0;
  int historyReads = 0;
  int balanceWatches = 0;

 private:
  // A null or already open gate lets the write through at once. The callers test failWrites after
  // this returns, so setting it while a write is held still makes that write fail.
  QCoro::Task<> held() {
    if (gate && !gate->isOpen()) co_await gate->wait();
  }
};

}  // namespace kelvu::test
