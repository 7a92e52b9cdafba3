/*
 * Runs a terminal's first download in tests with the application's own database, repositories and
 * sync bloc, against the back office at a given address. useBackOffice has to come first, because
 * choosing an organisation and making a bloc both take the remote repository from the global
 * injector. The choice fetched from the server supplies the events that start the download and
 * then save its result. Everything in a rig shares one database, so the query helpers see what a
 * bloc has written, and the free functions can check the next start or add a sale on such a
 * database.
 */
#include "support/first_download_rig.h"

#include <gtest/gtest.h>

#include <QUuid>

#include "application/auth/auth_bloc.h"
#include "core/injector.h"
#include "core/storage/storage_helper.h"
#include "domain/organizations/i_organizations_remote_repository.h"
#include "infrastructure/clients/clients_repository.h"
#include "infrastructure/core/http/api_config.h"
#include "infrastructure/core/http/dio_module.h"
#include "infrastructure/core/secure_storage/file_secure_store.h"
#include "infrastructure/datasources/app_database.h"
#include "infrastructure/organizations/organization_local_repository.h"
#include "infrastructure/products/products_repository.h"
#include "infrastructure/sessions/user_sessions_local_repository.h"
#include "infrastructure/staff/staff_repository.h"
#include "infrastructure/sync/sync_backlog_repository.h"
#include "infrastructure/sync/till_owner_repository.h"
#include "infrastructure/terminal/terminal_repository_impl.h"
#include "support/async.h"
#include "support/kill_before_writes.h"
#include "support/temp_app_database.h"

namespace kelvu::test {

namespace ev = sync_organization_event;

// Lets a fresh AuthBloc decide from what the database and settings hold, as at an application
// start.
QString startUpDecision(std::shared_ptr<AppDatabase> db, std::shared_ptr<StorageHelper> settings) {
  AuthBloc bloc(std::make_shared<TerminalRepositoryImpl>(db),
                std::make_shared<OrganizationLocalRepository>(db), std::move(settings),
                std::make_shared<StaffRepository>(db),
                std::make_shared<UserSessionsLocalRepository>(
                    db, std::make_shared<LocalNetworkClock>()),
                db, std::make_shared<SyncBacklogRepository>(db),
                std::make_shared<TillOwnerRepository>(db));
  bloc.add(auth_event::CheckedAuth{});
  // A timeout is recorded as a test failure but does not stop the function, which then returns
  // "initial".
  EXPECT_TRUE(waitUntil([&] { return bloc.status() != QLatin1String("initial"); }));
  // Work still under way after the first status change is given time to finish, so the status
  // returned is the settled one and the bloc is not destroyed in the middle.
  EXPECT_TRUE(waitIdle());
  return bloc.status();
}

// Writes the sale straight into the tables: one unit of the first product at the given price,
// undiscounted and paid in full. The returned id is the order's key.
QString sellInCash(AppDatabase& db, double price) {
  const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  await(db.run([&](db::Connection& c) {
    // The row is used without a check, so the database must already hold a cashier with an
    // external id, a product and a payment method.
    const auto first = [&c](const char* sql) { return c.selectOne(QString::fromLatin1(sql))->first(); };
    const QVariant staff = first(
        "SELECT id FROM staff_members WHERE cashier_external_id IS NOT NULL ORDER BY id LIMIT 1");
    const QVariant product = first("SELECT id FROM products ORDER BY id LIMIT 1");
    const QVariant method = first("SELECT id FROM org_payment_methods ORDER BY id LIMIT 1");
    const qint64 at = QDateTime::currentSecsSinceEpoch();
    // One transaction keeps the order, its line and its payment together; a failed insert leaves
    // none of them behind.
    c.transaction([&] {
      c.execute("INSERT INTO orders (id, cart_id, staff_id, total_price, "
                "total_price_without_discount, date) VALUES (?, 1, ?, ?, ?, ?)",
                {id, staff, price, price, at});
      c.execute("INSERT INTO orders_products (cart_id, product_id, product_price, product_name, "
                "quantity, order_id, date) VALUES (1, ?, ?, 'P', 1, ?, ?)",
                {product, price, id, at});
      c.execute("INSERT INTO order_payment_methods (order_id, payment_method, payment_method_id, "
                "amount) VALUES (?, 'Cash', ?, ?)",
                {id, method, price});
    });
  }));
  return id;
}

// Calling this again with the same folder opens the same settings.json, which lets a test carry
// settings over a simulated restart.
std::shared_ptr<StorageHelper> settingsFileIn(const QString& folder, bool killable) {
  std::shared_ptr<SecureStoreBackend> store =
      std::make_shared<FileSecureStore>(folder + QStringLiteral("/settings.json"));
  // The wrapper goes around the file store, so all writes of the service pass through it.
  if (killable) store = std::make_shared<KilledBeforeWrites>(std::move(store));
  auto service = std::make_shared<SecureStorageService>(std::move(store));
  await(service->initialize());
  return std::make_shared<StorageHelper>(service);
}

// Clears the whole registry, so anything a test registered earlier is gone. The endpoint is set on
// the shared current configuration and not on one client.
void useBackOffice(std::shared_ptr<StorageHelper> settings, const QString& apiEndpoint) {
  auto& registry = appInjector();
  registry.reset();
  registry.registerSingleton<StorageHelper>(std::move(settings));
  registerApiModule(registry);
  http::ApiConfig::current().apiEndpoint = apiEndpoint;
}

ev::StartedFetchingCategories FirstDownloadChoice::start(bool migration) const {
  return {tokens, organization, organizations, posTerminal, migration, agreedLosses};
}

ev::StartedFetchingAccounts FirstDownloadChoice::accountsOnly() const {
  return {{tokens, organization.id, posTerminal.id}};
}

ev::SetAllData FirstDownloadChoice::setAllData() const {
  return {tokens, organization, organizations, posTerminals, posTerminal};
}

// An empty folder gives the rig a temporary directory of its own, removed with it. A given folder
// is left in place, so a second rig can open the same database.
FirstDownloadRig::FirstDownloadRig(std::shared_ptr<StorageHelper> settings, QString folder,
                                   std::shared_ptr<NetworkClock> clock)
    : settings(std::move(settings)),
      clock(clock ? std::move(clock) : std::make_shared<LocalNetworkClock>()) {
  if (folder.isEmpty()) {
    temporaryFolder = std::make_unique<QTemporaryDir>();
    folder = temporaryFolder->path();
  }
  db = std::make_shared<AppDatabase>(testDatabaseOptions(folder));
  // The repositories are created only once the tables are in their final form.
  await(db->waitForMigration());
  products = std::make_shared<ProductsRepository>(db, std::make_shared<ProductsDao>(db));
  staff = std::make_shared<StaffRepository>(db);
  clients = std::make_shared<ClientsRepository>(std::make_shared<ClientsDao>(db));
  // The member has to be named explicitly: the parameter of the same name has been moved from and
  // may be null.
  sessions = std::make_shared<UserSessionsLocalRepository>(db, this->clock);
  organizations = std::make_shared<OrganizationLocalRepository>(db);
  terminals = std::make_shared<TerminalRepositoryImpl>(db);
}

FirstDownloadRig::~FirstDownloadRig() = default;

// Each call gives a new bloc over the same repositories and settings, as when the download is
// tried again.
std::shared_ptr<SyncOrganizationBloc> FirstDownloadRig::makeBloc(ExclusiveSync exclusive) {
  return std::make_shared<SyncOrganizationBloc>(appInjector().get<IOrganizationsRemoteRepository>(),
                                                products, staff, clients, db, sessions,
                                                organizations, terminals, settings,
                                                std::move(exclusive));
}

// Makes the requests needed before a download, in order, and throws when one fails, so a broken
// set-up does not pass for a download result.
FirstDownloadChoice FirstDownloadRig::choose(const Tokens& tokens, qint64 organizationId,
                                             qint64 terminalId) {
  auto remote = appInjector().get<IOrganizationsRemoteRepository>();
  FirstDownloadChoice choice;
  choice.tokens = tokens;
  const auto organizations = await(remote->fetchOrganizations(tokens));
  if (!organizations) throw std::runtime_error("the organisations could not be fetched");
  choice.organizations = organizations.value();
  for (const auto& o : choice.organizations)
    if (o.id == organizationId) choice.organization = o;
  const auto terminals = await(remote->fetchPosTerminals(organizationId, tokens));
  if (!terminals || terminals->isEmpty())
    throw std::runtime_error("the terminals could not be fetched");
  choice.posTerminals = terminals.value();
  // The first terminal is the fallback when terminalId is not in the list.
  choice.posTerminal = choice.posTerminals.first();
  for (const auto& t : choice.posTerminals)
    if (t.id == terminalId) choice.posTerminal = t;
  // The organisation list carries no settings: the update check the pages ask first does.
  const auto summary =
      await(remote->fetchSyncDataInfo(organizationId, choice.posTerminal.id, tokens));
  if (!summary) throw std::runtime_error("the update check failed");
  choice.organization.orgSettings = summary->orgSettings;
  return choice;
}

// Also true at once for a chain that has not started yet, so call it only when the chain is known
// to be running.
bool FirstDownloadRig::waitForChainEnd(SyncOrganizationBloc& bloc,
                                       std::chrono::milliseconds timeout) {
  return waitUntil([&] { return !bloc.isChainRunning(); }, timeout);
}

bool FirstDownloadRig::runToTheEnd(SyncOrganizationBloc& bloc, const FirstDownloadChoice& choice,
                                   bool migration, std::chrono::milliseconds timeout) {
  // No chain is running before the event is handled either. Without this flag the wait could end
  // before the download had begun.
  bool changed = false;
  const auto connection =
      QObject::connect(&bloc, &BlocBase::stateChanged, [&changed] { changed = true; });
  bloc.add(choice.start(migration));
  const bool ended = waitUntil([&] { return changed && !bloc.isChainRunning(); }, timeout);
  // The slot refers to a local variable and must not outlive this call.
  QObject::disconnect(connection);
  if (!ended) return false;
  // True means the run ended, not that it succeeded: a chain that stopped early also returns here,
  // and the caller reads the outcome from the state.
  if (!bloc.state().isReadyForAllData()) return true;
  bloc.add(choice.setAllData());
  // Saving ends in success or in an error message, and both count as the end. The timeout starts
  // anew, so the whole call can take twice as long.
  return waitUntil(
      [&] { return bloc.state().isAllDataSaved || !bloc.state().allDataErrorMessage.isEmpty(); },
      timeout);
}

void FirstDownloadRig::exec(const QString& sql, const QVariantList& params) {
  await(db->run([&](db::Connection& c) { c.execute(sql, params); }));
}

// Gives the first column of the first row, or an invalid QVariant when there is no row.
QVariant FirstDownloadRig::scalar(const QString& sql, const QVariantList& params) {
  const auto rows = await(db->run([&](db::Connection& c) { return c.select(sql, params); }));
  if (rows.isEmpty() || rows.first().isEmpty()) return {};
  return rows.first().first();
}

// A table name cannot be bound as a parameter, so it is joined into the statement.
qint64 FirstDownloadRig::count(const QString& table) {
  return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

}  // namespace kelvu::test
