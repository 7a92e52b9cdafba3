#pragma once
// The first download of an organisation over real parts: the encrypted database in a folder,
// the local repositories over it, the settings store the caller gives and the organisation
// repository of the registry (set up by ApiHarness, or by hand against a back office elsewhere).
// Also what the first-download page hands the state holder, fetched from the back office.

#include <QList>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "application/sync_organization/sync_organization_bloc.h"
#include "infrastructure/core/network_time/network_clock.h"

namespace kelvu {
class AppDatabase;
class ClientsRepository;
class OrganizationLocalRepository;
class ProductsRepository;
class StaffRepository;
class TerminalRepositoryImpl;
class UserSessionsLocalRepository;
class IOrganizationsRemoteRepository;
}  // namespace kelvu

namespace kelvu::test {

// The terminal's own clock, as if a time server agreed with it.
class LocalNetworkClock : public NetworkClock {
 public:
  QCoro::Task<QDateTime> now() override { co_return QDateTime::currentDateTime(); }
};

// What the sign-in pages hand the first download: the account's tokens, its organisations and
// the chosen one's terminals.
struct FirstDownloadChoice {
  Tokens tokens;
  Organization organization;
  QList<Organization> organizations;
  PosTerminal posTerminal;
  QList<PosTerminal> posTerminals;
  // The records of another till agreed to be lost by this set-up.
  QStringList agreedLosses;

  sync_organization_event::StartedFetchingCategories start(bool migration = false) const;
  sync_organization_event::StartedFetchingAccounts accountsOnly() const;
  sync_organization_event::SetAllData setAllData() const;
};

// The start-up check over the till's database and settings, as the program runs it first: where
// the till opens ("unauthenticated", "cashierNotSelected", ...).
QString startUpDecision(std::shared_ptr<AppDatabase> db, std::shared_ptr<StorageHelper> settings);
// A sale of one product in cash by a cashier of the organisation, as the sales screen stores it;
// its id.
QString sellInCash(AppDatabase& db, double price);

// The settings file of the till that lives in `folder`, loaded; `killable`: each change to it
// counts as a write for killBeforeWrite.
std::shared_ptr<StorageHelper> settingsFileIn(const QString& folder, bool killable = false);
// The registry as the application has it for the organisation data, against `apiEndpoint`.
void useBackOffice(std::shared_ptr<StorageHelper> settings, const QString& apiEndpoint);

class FirstDownloadRig {
 public:
  // `folder` empty: a temporary one. `clock` null: the local clock.
  FirstDownloadRig(std::shared_ptr<StorageHelper> settings, QString folder = {},
                   std::shared_ptr<NetworkClock> clock = {});
  ~FirstDownloadRig();

  // `exclusive`: how its chains take their turn among the synchronisations (none: at once).
  std::shared_ptr<SyncOrganizationBloc> makeBloc(ExclusiveSync exclusive = {});
  // Asks the back office for the account's organisations and the chosen one's terminals, as the
  // sign-in pages do; the terminal of `terminalId` is chosen (0: the first).
  static FirstDownloadChoice choose(const Tokens& tokens, qint64 organizationId,
                                    qint64 terminalId = 0);

  // Starts the whole chain and waits until it ended; then, when every group the page waits for
  // is loaded, sends the final step and waits for it. False when it timed out.
  static bool runToTheEnd(SyncOrganizationBloc& bloc, const FirstDownloadChoice& choice,
                          bool migration = false,
                          std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Waits until the running chain has ended.
  static bool waitForChainEnd(SyncOrganizationBloc& bloc,
                              std::chrono::milliseconds timeout = std::chrono::seconds(60));

  void exec(const QString& sql, const QVariantList& params = {});
  // One statement's first column of the first row.
  QVariant scalar(const QString& sql, const QVariantList& params = {});
  qint64 count(const QString& table);

  std::shared_ptr<StorageHelper> settings;
  std::unique_ptr<QTemporaryDir> temporaryFolder;
  std::shared_ptr<AppDatabase> db;
  std::shared_ptr<NetworkClock> clock;
  std::shared_ptr<ProductsRepository> products;
  std::shared_ptr<StaffRepository> staff;
  std::shared_ptr<ClientsRepository> clients;
  std::shared_ptr<UserSessionsLocalRepository> sessions;
  std::shared_ptr<OrganizationLocalRepository> organizations;
  std::shared_ptr<TerminalRepositoryImpl> terminals;
};

}  // namespace kelvu::test
