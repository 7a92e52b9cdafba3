#include "application/sync_organization/sync_organization_bloc.h"

#include <QVariantMap>
#include <algorithm>

#include "application/auth/cashier_session.h"
#include "core/error_text.h"
#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "core/utils/iso_date_time.h"
#include "generated/messages.h"
#include "domain/clients/i_clients_local_repository.h"
#include "domain/organizations/i_organizations_local_repository.h"
#include "domain/organizations/i_organizations_remote_repository.h"
#include "domain/products/i_products_local_repository.h"
#include "domain/sessions/i_user_sessions_local_repository.h"
#include "domain/staff/i_staff_local_repository.h"
#include "domain/terminal/i_terminal_local_repository.h"
#include "infrastructure/datasources/app_database.h"
#include "infrastructure/staff/staff_mapper.h"
#include "infrastructure/sync/till_owner_repository.h"

namespace kelvu {

template class Bloc<SyncOrganizationEvent, SyncOrganizationState>;

namespace {

const QString kSyncOrganizationBlocSource = QStringLiteral("SyncOrganizationBloc");

using Fields = std::tuple<bool SyncOrganizationState::*, bool SyncOrganizationState::*,
                          bool SyncOrganizationState::*, QString SyncOrganizationState::*>;
using St = SyncOrganizationState;

// Each group's fields, in the order of SyncGroup.
const std::array<Fields, kSyncGroupCount> kGroupFields{{
    {&St::isOrganizationLoading, &St::isOrganizationLoaded, &St::isOrganizationFailed,
     &St::organizationErrorMessage},
    {&St::isProductsLoading, &St::isProductsLoaded, &St::isProductsFailed,
     &St::productsErrorMessage},
    {&St::isCategoriesLoading, &St::isCategoriesLoaded, &St::isCategoriesFailed,
     &St::categoriesErrorMessage},
    {&St::isStaffLoading, &St::isStaffLoaded, &St::isStaffFailed, &St::staffErrorMessage},
    {&St::isPaymentMethodsLoading, &St::isPaymentMethodsLoaded, &St::isPaymentMethodsFailed,
     &St::paymentMethodsErrorMessage},
    {&St::isClientsLoading, &St::isClientsLoaded, &St::isClientsFailed, &St::clientsErrorMessage},
    {&St::isPriceTypesLoading, &St::isPriceTypesLoaded, &St::isPriceTypesFailed,
     &St::priceTypesErrorMessage},
    {&St::isAccountInfoLoading, &St::isAccountInfoLoaded, &St::isAccountInfoFailed,
     &St::accountInfoErrorMessage},
    {&St::isAccountsLoading, &St::isAccountsLoaded, &St::isAccountsFailed,
     &St::accountsErrorMessage},
}};

// What the first download empties before it fills the tables again, children first. Work
// the terminal has not handed on is kept with everything it points to, since the foreign keys
// would otherwise take it along (a signing-in again must not cost a shift, an order's cashier
// or an open cart): open carts and their products, and every staff member that a shift, an
// order, a ledger entry or a cart names. The staff download then updates the staff kept, and
// their PINs come from it as for a new member.
const QStringList kResetStatements{
    QStringLiteral("DELETE FROM products WHERE id NOT IN (SELECT product_id FROM cart_items)"),
    QStringLiteral("DELETE FROM categories WHERE id NOT IN (SELECT category_id FROM products "
                   "WHERE category_id IS NOT NULL)"),
    QStringLiteral("DELETE FROM staff_members WHERE id NOT IN ("
                   "SELECT staff_id FROM sessions WHERE staff_id IS NOT NULL "
                   "UNION SELECT staff_id FROM orders WHERE staff_id IS NOT NULL "
                   "UNION SELECT salesman_id FROM orders WHERE salesman_id IS NOT NULL "
                   "UNION SELECT staff_id FROM client_transactions WHERE staff_id IS NOT NULL "
                   "UNION SELECT salesman_id FROM carts WHERE salesman_id IS NOT NULL)"),
    QStringLiteral("UPDATE staff_members SET password = ''"),
    QStringLiteral("DELETE FROM users WHERE id NOT IN (SELECT user_id FROM staff_members)"),
};

QString currentErrorText() { return errorText(std::current_exception()); }

// Ends the chain when a step leaves without handing it on, whatever way it leaves.
class ChainEnd {
 public:
  explicit ChainEnd(std::function<void()> end) : m_end(std::move(end)) {}
  ~ChainEnd() {
    if (!m_handedOn) m_end();
  }
  void handedOn() { m_handedOn = true; }

 private:
  std::function<void()> m_end;
  bool m_handedOn = false;
};

using Emit = Emitter<SyncOrganizationState>;

// Group G loading: loaded and failed cleared, the message kept.
void markLoading(const Emit& emitter, SyncGroup g) {
  emitter.update([g](SyncOrganizationState& s) {
    auto group = s.group(g);
    group.loading = true;
    group.loaded = false;
    group.failed = false;
    s.setGroup(g, group);
  });
}

// Group G loaded; failed and the message as they are.
void markLoaded(const Emit& emitter, SyncGroup g) {
  emitter.update([g](SyncOrganizationState& s) {
    auto group = s.group(g);
    group.loading = false;
    group.loaded = true;
    s.setGroup(g, group);
  });
}

// Group G failed with the message; loaded as it is.
void markFailed(const Emit& emitter, SyncGroup g, const QString& message) {
  emitter.update([g, &message](SyncOrganizationState& s) {
    auto group = s.group(g);
    group.loading = false;
    group.failed = true;
    group.errorMessage = message;
    s.setGroup(g, group);
  });
}

template <typename T>
constexpr std::size_t indexOf() {
  return detail::VariantIndex<T, SyncOrganizationEvent>::value;
}

}  // namespace

SyncOrganizationState::Group SyncOrganizationState::group(SyncGroup g) const {
  const auto& [loading, loaded, failed, message] = kGroupFields[static_cast<int>(g)];
  return Group{this->*loading, this->*loaded, this->*failed, this->*message};
}

void SyncOrganizationState::setGroup(SyncGroup g, const Group& value) {
  const auto& [loading, loaded, failed, message] = kGroupFields[static_cast<int>(g)];
  this->*loading = value.loading;
  this->*loaded = value.loaded;
  this->*failed = value.failed;
  this->*message = value.errorMessage;
}

bool SyncOrganizationState::isReadyForAllData() const {
  return isCategoriesLoaded && isProductsLoaded && isStaffLoaded && isPaymentMethodsLoaded &&
         isClientsLoaded && isPriceTypesLoaded && isAccountInfoLoaded;
}

SyncOrganizationBloc::SyncOrganizationBloc(
    std::shared_ptr<IOrganizationsRemoteRepository> remote,
    std::shared_ptr<IProductsLocalRepository> products,
    std::shared_ptr<IStaffLocalRepository> staff, std::shared_ptr<IClientsLocalRepository> clients,
    std::shared_ptr<AppDatabase> database, std::shared_ptr<IUserSessionsLocalRepository> sessions,
    std::shared_ptr<IOrganizationsLocalRepository> organizations,
    std::shared_ptr<ITerminalLocalRepository> terminals, std::shared_ptr<StorageHelper> settings,
    ExclusiveSync exclusive)
    : Bloc(SyncOrganizationState{}),
      m_remote(std::move(remote)),
      m_products(std::move(products)),
      m_staff(std::move(staff)),
      m_clients(std::move(clients)),
      m_database(std::move(database)),
      m_sessions(std::move(sessions)),
      m_organizations(std::move(organizations)),
      m_terminals(std::move(terminals)),
      m_settings(std::move(settings)),
      m_exclusive(std::move(exclusive)) {
  on<sync_organization_event::StartedFetchingCategories>(&SyncOrganizationBloc::onCategories);
  on<sync_organization_event::StartedFetchingPriceTypes>(&SyncOrganizationBloc::onPriceTypes);
  on<sync_organization_event::StartedFetchingAccounts>(&SyncOrganizationBloc::onAccounts);
  on<sync_organization_event::StartedFetchingProducts>(&SyncOrganizationBloc::onProducts);
  on<sync_organization_event::StartedFetchingPaymentMethods>(
      &SyncOrganizationBloc::onPaymentMethods);
  on<sync_organization_event::StartedFetchingClients>(&SyncOrganizationBloc::onClients);
  on<sync_organization_event::StartedFetchingStaff>(&SyncOrganizationBloc::onStaff);
  on<sync_organization_event::SetAllData>(&SyncOrganizationBloc::onSetAllData);
}

QVariantList SyncOrganizationBloc::groups() const {
  QVariantList out;
  for (int i = 0; i < kSyncGroupCount; ++i) {
    const auto g = state().group(static_cast<SyncGroup>(i));
    out << QVariantMap{{QStringLiteral("loading"), g.loading},
                       {QStringLiteral("loaded"), g.loaded},
                       {QStringLiteral("failed"), g.failed},
                       {QStringLiteral("errorMessage"), g.errorMessage}};
  }
  return out;
}

QCoro::Task<bool> SyncOrganizationBloc::admit(std::size_t eventIndex, SyncGroup group,
                                               Emit emitter) {
  if (m_expectedStep == eventIndex) {
    m_expectedStep.reset();
    co_return true;
  }
  if (m_chainRunning) {
    devLog(QStringLiteral("A download is under way: the new start is refused"),
           kSyncOrganizationBlocSource);
    co_return false;
  }
  // Under way from here, while it waits for a synchronisation to end too.
  m_chainRunning = true;
  m_expectedStep.reset();
  emit chainRunningChanged();
  std::shared_ptr<void> turn;
  if (m_exclusive) {
    turn = co_await m_exclusive();
    if (!turn) {
      markFailed(emitter, group, S().tillIsBeingLoggedOut());
      endChain();
      co_return false;
    }
  }
  if (isClosed()) {
    endChain();
    co_return false;
  }
  m_turn = std::move(turn);
  if (m_database) m_derivedBuildsHeld = m_database->holdDerivedBuilds();
  co_return true;
}

template <typename Next>
bool SyncOrganizationBloc::continueWith(Next next) {
  if (isClosed()) return false;
  m_expectedStep = indexOf<Next>();
  add(std::move(next));
  return true;
}

void SyncOrganizationBloc::endChain() {
  m_chainRunning = false;
  m_expectedStep.reset();
  m_derivedBuildsHeld.reset();
  m_turn.reset();
  emit chainRunningChanged();
  releaseMemory();
}

void SyncOrganizationBloc::close() {
  const bool handedOn = m_chainRunning && m_expectedStep.has_value();
  Bloc::close();
  if (handedOn) endChain();
}

void SyncOrganizationBloc::releaseMemory() {
  // The chain's lists are gone by now, but the database's page cache is full of the pages the
  // download wrote, which no screen reads soon, and its bulk inserts stay prepared (several
  // megabytes); without this the process keeps that peak for the day. The cache fills again
  // with what the screens read.
  [](std::shared_ptr<AppDatabase> db) -> QCoro::Task<> {
    const auto shrink = [&db]() -> QCoro::Task<> {
      try {
        co_await db->run([](db::Connection& c) { c.releaseMemory(); });
      } catch (...) {
        // A database that cannot be reached holds no cache either.
      }
      releaseFreedMemory();
    };
    // The lists at once; the cache once the database gets to it.
    releaseFreedMemory();
    if (!db) co_return;
    co_await shrink();
    // The search index's build, which starts as the chain ends, fills the cache again.
    co_await db->derivedBuildsSettled();
    co_await shrink();
  }(m_database);
}

QCoro::Task<> SyncOrganizationBloc::onCategories(
    sync_organization_event::StartedFetchingCategories e, Emit emitter) {
  if (!co_await admit(indexOf<sync_organization_event::StartedFetchingCategories>(),
                      SyncGroup::Categories, emitter))
    co_return;
  ChainEnd chainEnd([this] { endChain(); });
  m_downloadStartedAt = QDateTime::currentDateTime();

  co_await storeOrganizations(e, emitter);

  emitter.update([](SyncOrganizationState& s) {
    s.isCategoriesLoading = true;
    s.isCategoriesLoaded = false;
    s.isCategoriesFailed = false;
    s.isProductsLoading = true;
    s.isStaffLoading = true;
    s.isClientsLoading = true;
  });

  if (!e.isMigrationMode) {
    // The reset takes the catalogue and the PINs: until this download ends whole the till must
    // not count as set up, or a kill would leave it selling from half a catalogue with nobody
    // able to log in. What it sold before stays, as the reset keeps it.
    if (m_settings->getString(StorageKeys::selectedOrganizationId) &&
        !co_await m_settings->remove(StorageKeys::selectedOrganizationId)) {
      markFailed(emitter, SyncGroup::Categories, S().settingNotSaved());
      co_return;
    }
    if (!co_await moveTill(e, emitter)) co_return;
    co_await resetDatabase();
  }

  co_await fetchAccountInfo(e.tokens, emitter);

  const auto categories =
      co_await m_remote->fetchAllCategoriesList(e.organization.id, e.posTerminal.id, e.tokens);
  if (!categories) {
    markFailed(emitter, SyncGroup::Categories, categories.error().message());
    co_return;
  }
  try {
    co_await m_products->updateAllCategories(categories->results);
    markLoaded(emitter, SyncGroup::Categories);
    if (continueWith(sync_organization_event::StartedFetchingPriceTypes{
            {e.tokens, e.organization.id, e.posTerminal.id}}))
      chainEnd.handedOn();
  } catch (...) {
    markFailed(emitter, SyncGroup::Categories, currentErrorText());
  }
}

QCoro::Task<> SyncOrganizationBloc::storeOrganizations(
    const sync_organization_event::StartedFetchingCategories& e, const Emit& emitter) {
  try {
    co_await m_database->waitForMigration();
    emitter.update([](SyncOrganizationState& s) {
      s.isOrganizationLoading = true;
      s.isOrganizationLoaded = false;
      s.isOrganizationFailed = false;
      s.organizationErrorMessage.clear();
    });
    QList<OrganizationsCompanion> rows;
    for (const Organization& o : e.organizations) {
      OrganizationsCompanion row;
      row.id = o.id;
      row.name = o.name;
      row.status = organizationStatusCode(o.status);
      if (o.id == e.organization.id) {
        row.hasClients = e.organization.orgSettings.hasClients;
        row.multiBuyer = e.organization.orgSettings.multiBuyer;
        row.customizeCartPrice = e.organization.orgSettings.customizeCartPrice;
      }
      rows << row;
    }
    // Rows stored by an earlier run are updated, so the chosen organisation's settings are
    // those of this download.
    const auto stored = co_await m_organizations->upsertOrganizationsList(rows);
    if (stored.hasError()) throw stored.error();
    emitter.update([](SyncOrganizationState& s) {
      s.isOrganizationLoading = false;
      s.isOrganizationLoaded = true;
      s.organizationErrorMessage.clear();
    });
  } catch (...) {
    const QString message = currentErrorText();
    emitter.update([&message](SyncOrganizationState& s) {
      s.isOrganizationLoading = false;
      s.isOrganizationLoaded = false;
      s.isOrganizationFailed = true;
      s.organizationErrorMessage = message;
    });
  }
}

QCoro::Task<bool> SyncOrganizationBloc::moveTill(
    const sync_organization_event::StartedFetchingCategories& e, const Emit& emitter) {
  const TillOwner chosen{e.organization.id, e.posTerminal.id, e.organization.name,
                         e.posTerminal.name};
  const QSet<QString> agreed(e.agreedLosses.begin(), e.agreedLosses.end());
  bool changed = false;
  try {
    co_await m_database->waitForMigration();
    changed = co_await m_database->run(
        [&](db::Connection& c) { return TillOwnerRepository::moveTo(c, chosen, agreed); });
  } catch (...) {
    markFailed(emitter, SyncGroup::Categories, currentErrorText());
    co_return false;
  }
  if (!changed) co_return true;
  // The settings of the till before go as at its log-out, the language kept: its cashier and
  // their shift's change under way, its PIN list, price type, printer and layouts, the time its
  // data dated from; and every screen forgets what it read of them. The tokens and the choice
  // follow this download's end.
  try {
    co_await m_settings->clearAll({StorageKeys::language});
  } catch (...) {
    devLogError(QStringLiteral("The settings of the till before were not forgotten: ") +
                    currentErrorText(),
                kSyncOrganizationBlocSource);
    markFailed(emitter, SyncGroup::Categories, S().settingNotSaved());
    co_return false;
  }
  co_return true;
}

QCoro::Task<> SyncOrganizationBloc::resetDatabase() {
  try {
    co_await m_database->waitForMigration();
    co_await m_database->run([](db::Connection& c) {
      c.transaction([&c] {
        for (const auto& statement : kResetStatements) c.execute(statement);
      });
    });
  } catch (...) {
    devLog(QStringLiteral("Error occurred while resetting database: ") + currentErrorText(),
           kSyncOrganizationBlocSource);
  }
}

QCoro::Task<> SyncOrganizationBloc::fetchAccountInfo(const Tokens& tokens, const Emit& emitter) {
  markLoading(emitter, SyncGroup::AccountInfo);
  const auto account = co_await m_remote->fetchAccountDetails(tokens);
  if (!account) {
    markFailed(emitter, SyncGroup::AccountInfo, account.error().message());
    co_return;
  }
  try {
    co_await m_settings->setSecureString(StorageKeys::accountUserId, QString::number(account->id));
    markLoaded(emitter, SyncGroup::AccountInfo);
  } catch (...) {
    markFailed(emitter, SyncGroup::AccountInfo, currentErrorText());
  }
}

namespace {

// Steps two to seven: mark the group loading, fetch, write, mark it loaded and hand the chain
// on. A failed fetch or an error of the write marks the group failed and ends the chain; so does
// a holder closed while the fetch ran, before anything is written.
template <typename Value, typename Fetch, typename Write, typename Next>
QCoro::Task<bool> runStep(const BlocBase& bloc, const Emit& emitter, SyncGroup group, Fetch fetch,
                          Write write, Next next) {
  markLoading(emitter, group);
  try {
    NetworkResult<Value> fetched = co_await fetch();
    if (!fetched) {
      markFailed(emitter, group, fetched.error().message());
      co_return false;
    }
    if (bloc.isClosed()) co_return false;
    // Handed over: a large list is then let go of by the writer, off the UI thread.
    co_await write(std::move(fetched).value());
    markLoaded(emitter, group);
    co_return next();
  } catch (...) {
    markFailed(emitter, group, currentErrorText());
    co_return false;
  }
}

}  // namespace

QCoro::Task<> SyncOrganizationBloc::onPriceTypes(
    sync_organization_event::StartedFetchingPriceTypes e, Emit emitter) {
  if (!co_await admit(indexOf<sync_organization_event::StartedFetchingPriceTypes>(), SyncGroup::PriceTypes, emitter))
    co_return;
  ChainEnd chainEnd([this] { endChain(); });
  const bool handedOn = co_await runStep<QList<RemoteOrgPriceTypeEntity>>(
      *this, emitter, SyncGroup::PriceTypes,
      [&] { return m_remote->fetchPriceTypes(e.organizationId, e.tokens); },
      [&](const QList<RemoteOrgPriceTypeEntity>& priceTypes) -> QCoro::Task<> {
        QList<OrgPriceTypesCompanion> rows;
        for (const auto& p : priceTypes) {
          OrgPriceTypesCompanion row;
          row.id = p.id;
          row.name = p.name;
          row.status = p.status;
          rows << row;
        }
        co_await m_products->addAllOrgPriceTypes(rows);
      },
      [&] { return continueWith(sync_organization_event::StartedFetchingAccounts{e}); });
  if (handedOn) chainEnd.handedOn();
}

QCoro::Task<> SyncOrganizationBloc::onAccounts(sync_organization_event::StartedFetchingAccounts e,
                                               Emit emitter) {
  if (!co_await admit(indexOf<sync_organization_event::StartedFetchingAccounts>(), SyncGroup::Accounts, emitter))
    co_return;
  ChainEnd chainEnd([this] { endChain(); });
  const bool handedOn = co_await runStep<QList<OrgAccount>>(
      *this, emitter, SyncGroup::Accounts,
      [&] { return m_remote->fetchAccounts(e.organizationId, e.tokens); },
      [&](const QList<OrgAccount>& accounts) { return m_organizations->saveAccounts(accounts); },
      [&] { return continueWith(sync_organization_event::StartedFetchingProducts{e}); });
  if (handedOn) chainEnd.handedOn();
}

QCoro::Task<> SyncOrganizationBloc::onProducts(sync_organization_event::StartedFetchingProducts e,
                                               Emit emitter) {
  if (!co_await admit(indexOf<sync_organization_event::StartedFetchingProducts>(), SyncGroup::Products, emitter))
    co_return;
  ChainEnd chainEnd([this] { endChain(); });
  const bool handedOn = co_await runStep<RemoteProductsEntity>(
      *this, emitter, SyncGroup::Products,
      [&] { return m_remote->fetchAllProductsList(e.organizationId, e.posTerminalId, e.tokens); },
      [&](RemoteProductsEntity&& products) {
        return m_products->updateAllProducts(std::move(products.results));
      },
      [&] { return continueWith(sync_organization_event::StartedFetchingPaymentMethods{e}); });
  if (handedOn) chainEnd.handedOn();
}

QCoro::Task<> SyncOrganizationBloc::onPaymentMethods(
    sync_organization_event::StartedFetchingPaymentMethods e, Emit emitter) {
  if (!co_await admit(indexOf<sync_organization_event::StartedFetchingPaymentMethods>(), SyncGroup::PaymentMethods, emitter))
    co_return;
  ChainEnd chainEnd([this] { endChain(); });
  const bool handedOn = co_await runStep<QList<RemotePaymentMethodsEntity>>(
      *this, emitter, SyncGroup::PaymentMethods,
      [&]() -> QCoro::Task<NetworkResult<QList<RemotePaymentMethodsEntity>>> {
        co_await m_database->waitForMigration();
        co_return co_await m_remote->fetchAllPaymentMethods(e.organizationId, e.tokens);
      },
      [&](const QList<RemotePaymentMethodsEntity>& methods) {
        return m_products->addAllPaymentMethods(methods, e.organizationId);
      },
      [&] { return continueWith(sync_organization_event::StartedFetchingClients{e}); });
  if (handedOn) chainEnd.handedOn();
}

QCoro::Task<> SyncOrganizationBloc::onClients(sync_organization_event::StartedFetchingClients e,
                                              Emit emitter) {
  if (!co_await admit(indexOf<sync_organization_event::StartedFetchingClients>(), SyncGroup::Clients, emitter))
    co_return;
  ChainEnd chainEnd([this] { endChain(); });
  const bool handedOn = co_await runStep<RemoteClientsEntity>(
      *this, emitter, SyncGroup::Clients,
      [&] { return m_remote->fetchAllClientsList(e.organizationId, e.tokens); },
      [&](RemoteClientsEntity&& clients) {
        return m_clients->updateAllClients(std::move(clients.results));
      },
      [&] { return continueWith(sync_organization_event::StartedFetchingStaff{e}); });
  if (handedOn) chainEnd.handedOn();
}

QCoro::Task<> SyncOrganizationBloc::onStaff(sync_organization_event::StartedFetchingStaff e,
                                            Emit emitter) {
  if (!co_await admit(indexOf<sync_organization_event::StartedFetchingStaff>(), SyncGroup::Staff, emitter))
    co_return;
  // The last step: the chain ends with it either way.
  ChainEnd chainEnd([this] { endChain(); });
  co_await runStep<QList<StaffMemberEntity>>(
      *this, emitter, SyncGroup::Staff,
      [&] { return m_remote->fetchStaffMembersList(e.organizationId, e.posTerminalId, e.tokens); },
      [&](const QList<StaffMemberEntity>& members) { return storeStaff(members); },
      [] { return false; });
}

QCoro::Task<> SyncOrganizationBloc::storeStaff(const QList<StaffMemberEntity>& members) {
  QList<StaffMembersCompanion> staffRows;
  QList<UsersCompanion> userRows;
  for (const auto& member : members) {
    auto [staffRow, userRow] = StaffMapper::toLocalDatabase(member);
    staffRows << staffRow;
    userRows << userRow;
  }
  co_await m_staff->addStaffMembers(staffRows, userRows);

  bool parsed = false;
  const auto stored = co_await m_settings->getSecureString(StorageKeys::accountUserId);
  qint64 accountUserId = stored ? stored->toLongLong(&parsed) : 0;
  if (!parsed) accountUserId = 0;

  const auto own = std::find_if(members.begin(), members.end(), [accountUserId](const auto& m) {
    return m.staff.user.id == accountUserId;
  });
  if (own == members.end() || !own->isCashier()) co_return;
  co_await cashier_session::takeOver(*m_settings, *m_sessions, own->staff.id,
                                     QDateTime::currentDateTime());
}

QCoro::Task<> SyncOrganizationBloc::onSetAllData(sync_organization_event::SetAllData e,
                                                 Emit emitter) {
  emitter.update([](SyncOrganizationState& s) {
    s.isAllDataSaved = false;
    s.allDataErrorMessage.clear();
  });
  // The selection that makes the terminal count as set up is the organisation's data too.
  std::shared_ptr<void> turn;
  if (m_exclusive && !(turn = co_await m_exclusive())) {
    emitter.update([](SyncOrganizationState& s) {
      s.allDataErrorMessage = S().tillIsBeingLoggedOut();
    });
    co_return;
  }
  try {
    QList<TerminalsCompanion> rows;
    for (const auto& t : e.posTerminals) {
      TerminalsCompanion row;
      row.id = t.id;
      row.name = t.name;
      row.themeMode = QStringLiteral("light");
      rows << row;
    }
    co_await m_terminals->insertTerminalsList(rows);
    // What makes the till count as set up, in one write: a kill before it leaves a till that
    // starts the set-up again, never one that sells with an organisation but no terminal. The
    // time the data dates from is that of this download's start; without it the till is not
    // whole.
    QList<StorageHelper::Setting> setUp{
        {StorageKeys::accessToken, e.tokens.access},
        {StorageKeys::refreshToken, e.tokens.refresh},
        {StorageKeys::selectedPosTerminalId, qint64(e.posTerminal.id)},
        {StorageKeys::selectedOrganizationId, qint64(e.organization.id)}};
    if (m_downloadStartedAt.isValid())
      setUp.append({StorageKeys::lastSyncDate, formatIsoLocal(m_downloadStartedAt)});
    co_await m_settings->writeTogether(std::move(setUp));
    emitter.update([](SyncOrganizationState& s) { s.isAllDataSaved = true; });
  } catch (...) {
    const QString message = currentErrorText();
    devLogError(QStringLiteral("Storing the downloaded organisation failed: ") + message,
                kSyncOrganizationBlocSource);
    emitter.update([&message](SyncOrganizationState& s) { s.allDataErrorMessage = message; });
  }
}

}  // namespace kelvu

#include "moc_sync_organization_bloc.cpp"
