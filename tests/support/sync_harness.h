#pragma once
// The synchronisation against the fake back office: the registry of ApiHarness plus the real
// data layer over a temporary encrypted database, the organisation and terminal selected, a
// signed-in token stored, and short ways to make what a terminal uploads (orders, customers,
// ledger entries, shifts) and to read back what it holds.

#include <QString>
#include <memory>

#include "domain/sync/i_sync_repository.h"
#include "infrastructure/clients/clients_repository.h"
#include "support/api_harness.h"
#include "support/sales_data.h"

namespace kelvu::test {

// The local stores the synchronisation works on, over `db`, in the registry beside the server
// interface (ApiHarness, or the API module registered by hand).
void registerSyncData(std::shared_ptr<AppDatabase> db);

class SyncHarness {
 public:
  static constexpr qint64 kPosId = 1;
  static constexpr qint64 kStaffId = 1;  // a cashier with server cashier id 501

  // The fake back office serves `shape`; the terminal knows its products.
  explicit SyncHarness(OrganizationShape shape = smallShop());
  static OrganizationShape smallShop();

  std::shared_ptr<ISyncRepository> repository() const;
  // One synchronisation, as it ended.
  SyncOutcome pass(std::optional<LOrganization> organization = std::nullopt);
  // The same as a result: its failure, or the outcome when it did not fail.
  NetworkResult<SyncOutcome> sync(std::optional<LOrganization> organization = std::nullopt);
  std::shared_ptr<IClientsLocalRepository> clients() const;

  // An order of `lines` products 1, 2, ... paid in cash (method 1), dated `secondsAgo` ago.
  QString addOrder(int lines = 1, qint64 secondsAgo = 0, std::optional<QString> clientId = {});
  // A sale stored as the sales screen stores it (with the customer's ledger entries for what
  // is paid from the balance, method 0, or on debt, method -1): one line of product 1 at a
  // custom price equal to the sum of the payments, given as (method id, amount).
  QString sell(std::optional<QString> clientId, const QList<QPair<qint64, double>>& payments);
  // The refund as the order history makes it (the money back to the customer's ledger).
  void refund(const QString& orderId);
  // A customer made on the terminal, unsynced.
  QString addCustomer(const QString& firstName);
  void topUp(const QString& clientId, double amount);
  // A shift of the cashier, open until `end`.
  QString addShift(qint64 startedSecondsAgo, bool closed);
  void closeShift(const QString& shiftId);

  QVariant scalar(const QString& sql, const QVariantList& params = {});
  qint64 count(const QString& sql, const QVariantList& params = {}) {
    return scalar(sql, params).toLongLong();
  }

  ApiHarness api;
  SalesData data;
  FakeBackOffice& server = api.server;

 private:
  qint64 m_cart = 0;
};

}  // namespace kelvu::test
