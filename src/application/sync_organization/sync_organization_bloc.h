#pragma once
// The first download of an organisation's data into the terminal: a chain of steps, each
// fetching one kind of data from the back office, writing it locally and then sending the next
// step's event to the holder itself. The first-download page starts the chain and, once the data
// is in, sends the final step that stores the terminals, the tokens and the chosen organisation
// and terminal, after which the start-up check takes the terminal as set up. The accounts
// section of the settings starts the chain at its accounts step.
//
// One chain runs at a time: a start that arrives while a chain runs is refused. A chain takes its
// turn among the synchronisations before its first step and keeps every other out until its
// last step has ended (a log-out's wipe waits for it, and a chain that comes while a log-out
// empties the till is turned away). A holder closed meanwhile, by the page or the section that
// started it, ends its chain with the step under way: nothing more is fetched or written.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <array>
#include <memory>
#include <optional>
#include <variant>

#include "application/core/exclusive_sync.h"
#include "core/bloc.h"
#include "core/memory_release.h"
#include "core/value_text.h"
#include "domain/authentication/tokens.h"
#include "domain/organizations/organization.h"

namespace kelvu {

class AppDatabase;
class IClientsLocalRepository;
class IOrganizationsLocalRepository;
class IOrganizationsRemoteRepository;
class IProductsLocalRepository;
class IStaffLocalRepository;
class ITerminalLocalRepository;
class IUserSessionsLocalRepository;
class StorageHelper;
struct StaffMemberEntity;

// The groups the state reports, in the order of its fields.
enum class SyncGroup {
  Organization,
  Products,
  Categories,
  Staff,
  PaymentMethods,
  Clients,
  PriceTypes,
  AccountInfo,
  Accounts,
};
inline constexpr int kSyncGroupCount = 9;

struct SyncOrganizationState {
  bool isOrganizationLoading = false;
  bool isOrganizationLoaded = false;
  bool isOrganizationFailed = false;
  QString organizationErrorMessage;
  bool isProductsLoading = false;
  bool isProductsLoaded = false;
  bool isProductsFailed = false;
  QString productsErrorMessage;
  bool isCategoriesLoading = false;
  bool isCategoriesLoaded = false;
  bool isCategoriesFailed = false;
  QString categoriesErrorMessage;
  bool isStaffLoading = false;
  bool isStaffLoaded = false;
  bool isStaffFailed = false;
  QString staffErrorMessage;
  bool isPaymentMethodsLoading = false;
  bool isPaymentMethodsLoaded = false;
  bool isPaymentMethodsFailed = false;
  QString paymentMethodsErrorMessage;
  bool isClientsLoading = false;
  bool isClientsLoaded = false;
  bool isClientsFailed = false;
  QString clientsErrorMessage;
  bool isPriceTypesLoading = false;
  bool isPriceTypesLoaded = false;
  bool isPriceTypesFailed = false;
  QString priceTypesErrorMessage;
  bool isAccountInfoLoading = false;
  bool isAccountInfoLoaded = false;
  bool isAccountInfoFailed = false;
  QString accountInfoErrorMessage;
  bool isAccountsLoading = false;
  bool isAccountsLoaded = false;
  bool isAccountsFailed = false;
  QString accountsErrorMessage;
  // The final step: its data stored, or the text of the error that stopped it.
  bool isAllDataSaved = false;
  QString allDataErrorMessage;

  // One group's four fields.
  struct Group {
    bool loading = false;
    bool loaded = false;
    bool failed = false;
    QString errorMessage;
    bool operator==(const Group&) const = default;
  };
  Group group(SyncGroup g) const;
  void setGroup(SyncGroup g, const Group& value);

  // What the first-download page waits for before it sends the final step: every group but
  // Organization and Accounts loaded.
  bool isReadyForAllData() const;

  bool operator==(const SyncOrganizationState&) const = default;
  KELVU_VALUE_TEXT("SyncOrganizationState", isOrganizationLoading, isOrganizationLoaded,
                   isOrganizationFailed, organizationErrorMessage, isProductsLoading,
                   isProductsLoaded, isProductsFailed, productsErrorMessage, isCategoriesLoading,
                   isCategoriesLoaded, isCategoriesFailed, categoriesErrorMessage, isStaffLoading,
                   isStaffLoaded, isStaffFailed, staffErrorMessage, isPaymentMethodsLoading,
                   isPaymentMethodsLoaded, isPaymentMethodsFailed, paymentMethodsErrorMessage,
                   isClientsLoading, isClientsLoaded, isClientsFailed, clientsErrorMessage,
                   isPriceTypesLoading, isPriceTypesLoaded, isPriceTypesFailed,
                   priceTypesErrorMessage, isAccountInfoLoading, isAccountInfoLoaded,
                   isAccountInfoFailed, accountInfoErrorMessage, isAccountsLoading,
                   isAccountsLoaded, isAccountsFailed, accountsErrorMessage, isAllDataSaved,
                   allDataErrorMessage)
};

namespace sync_organization_event {

struct StartedFetchingCategories {
  Tokens tokens;
  Organization organization;
  QList<Organization> organizations;
  PosTerminal posTerminal;
  bool isMigrationMode = false;
  // The records of another till (organisation or terminal) the user agreed to lose by setting
  // the till up for this one; the download stops before it removes anything while such a
  // record is left that is not among them.
  QStringList agreedLosses;
  bool operator==(const StartedFetchingCategories&) const = default;
  KELVU_VALUE_TEXT("SyncOrganizationEvent.startedFetchingCategories", tokens, organization,
                   organizations, posTerminal, isMigrationMode, agreedLosses)
};

// What every later step is sent with.
struct StepArguments {
  Tokens tokens;
  qint64 organizationId = 0;
  qint64 posTerminalId = 0;
  bool operator==(const StepArguments&) const = default;
};

#define KELVU_SYNC_STEP_EVENT(Name, text)                         \
  struct Name : StepArguments {                                   \
    bool operator==(const Name&) const = default;                 \
    KELVU_VALUE_TEXT(text, tokens, organizationId, posTerminalId) \
  };
KELVU_SYNC_STEP_EVENT(StartedFetchingPriceTypes, "SyncOrganizationEvent.startedFetchingPriceTypes")
KELVU_SYNC_STEP_EVENT(StartedFetchingAccounts, "SyncOrganizationEvent.startedFetchingAccounts")
KELVU_SYNC_STEP_EVENT(StartedFetchingProducts, "SyncOrganizationEvent.startedFetchingProducts")
KELVU_SYNC_STEP_EVENT(StartedFetchingPaymentMethods,
                      "SyncOrganizationEvent.startedFetchingPaymentMethods")
KELVU_SYNC_STEP_EVENT(StartedFetchingClients, "SyncOrganizationEvent.startedFetchingClients")
KELVU_SYNC_STEP_EVENT(StartedFetchingStaff, "SyncOrganizationEvent.startedFetchingStaff")
#undef KELVU_SYNC_STEP_EVENT

struct SetAllData {
  Tokens tokens;
  Organization organization;
  QList<Organization> organizations;
  QList<PosTerminal> posTerminals;
  PosTerminal posTerminal;
  bool operator==(const SetAllData&) const = default;
  KELVU_VALUE_TEXT("SyncOrganizationEvent.setAllData", tokens, organization, organizations,
                   posTerminals, posTerminal)
};

}  // namespace sync_organization_event

using SyncOrganizationEvent = std::variant<sync_organization_event::StartedFetchingCategories,
                                           sync_organization_event::StartedFetchingPriceTypes,
                                           sync_organization_event::StartedFetchingAccounts,
                                           sync_organization_event::StartedFetchingProducts,
                                           sync_organization_event::StartedFetchingPaymentMethods,
                                           sync_organization_event::StartedFetchingClients,
                                           sync_organization_event::StartedFetchingStaff,
                                           sync_organization_event::SetAllData>;

extern template class Bloc<SyncOrganizationEvent, SyncOrganizationState>;
class SyncOrganizationBloc : public Bloc<SyncOrganizationEvent, SyncOrganizationState> {
  Q_OBJECT
  // One map per group in the order of SyncGroup: loading, loaded, failed, errorMessage.
  Q_PROPERTY(QVariantList groups READ groups NOTIFY stateChanged)
  Q_PROPERTY(bool isAllDataSaved READ isAllDataSaved NOTIFY stateChanged)
  Q_PROPERTY(QString allDataErrorMessage READ allDataErrorMessage NOTIFY stateChanged)
  Q_PROPERTY(bool isChainRunning READ isChainRunning NOTIFY chainRunningChanged)
 public:
  SyncOrganizationBloc(std::shared_ptr<IOrganizationsRemoteRepository> remote,
                       std::shared_ptr<IProductsLocalRepository> products,
                       std::shared_ptr<IStaffLocalRepository> staff,
                       std::shared_ptr<IClientsLocalRepository> clients,
                       std::shared_ptr<AppDatabase> database,
                       std::shared_ptr<IUserSessionsLocalRepository> sessions,
                       std::shared_ptr<IOrganizationsLocalRepository> organizations,
                       std::shared_ptr<ITerminalLocalRepository> terminals,
                       std::shared_ptr<StorageHelper> settings, ExclusiveSync exclusive = {});

  // Ends a chain that waits for its next step: the step will not come.
  void close() override;

  QVariantList groups() const;
  bool isAllDataSaved() const { return state().isAllDataSaved; }
  QString allDataErrorMessage() const { return state().allDataErrorMessage; }
  // Whether a chain of steps is under way.
  bool isChainRunning() const { return m_chainRunning; }

 signals:
  void chainRunningChanged();

 private:
  QCoro::Task<> onCategories(sync_organization_event::StartedFetchingCategories e, Emit emitter);
  QCoro::Task<> onPriceTypes(sync_organization_event::StartedFetchingPriceTypes e, Emit emitter);
  QCoro::Task<> onAccounts(sync_organization_event::StartedFetchingAccounts e, Emit emitter);
  QCoro::Task<> onProducts(sync_organization_event::StartedFetchingProducts e, Emit emitter);
  QCoro::Task<> onPaymentMethods(sync_organization_event::StartedFetchingPaymentMethods e,
                                 Emit emitter);
  QCoro::Task<> onClients(sync_organization_event::StartedFetchingClients e, Emit emitter);
  QCoro::Task<> onStaff(sync_organization_event::StartedFetchingStaff e, Emit emitter);
  QCoro::Task<> onSetAllData(sync_organization_event::SetAllData e, Emit emitter);

  QCoro::Task<> storeOrganizations(const sync_organization_event::StartedFetchingCategories& e,
                                   const Emit& emitter);
  // The database becomes the chosen till's (TillOwnerRepository::moveTo); when it was another's,
  // that till's settings go too, as at its log-out. False, with Categories marked failed, when it could not.
  QCoro::Task<bool> moveTill(const sync_organization_event::StartedFetchingCategories& e,
                             const Emit& emitter);
  QCoro::Task<> resetDatabase();
  QCoro::Task<> fetchAccountInfo(const Tokens& tokens, const Emit& emitter);
  QCoro::Task<> storeStaff(const QList<StaffMemberEntity>& members);

  // Whether a step's event may run: the one the chain sent itself, or a new chain's start
  // while none runs, once it has its turn; a start turned away marks `group` failed.
  QCoro::Task<bool> admit(std::size_t eventIndex, SyncGroup group, Emit emitter);
  // Hands the chain on to the next step; false when the holder was closed, which ends it.
  template <typename Next>
  bool continueWith(Next next);
  void endChain();
  void releaseMemory();

  std::shared_ptr<IOrganizationsRemoteRepository> m_remote;
  std::shared_ptr<IProductsLocalRepository> m_products;
  std::shared_ptr<IStaffLocalRepository> m_staff;
  std::shared_ptr<IClientsLocalRepository> m_clients;
  std::shared_ptr<AppDatabase> m_database;
  std::shared_ptr<IUserSessionsLocalRepository> m_sessions;
  std::shared_ptr<IOrganizationsLocalRepository> m_organizations;
  std::shared_ptr<ITerminalLocalRepository> m_terminals;
  std::shared_ptr<StorageHelper> m_settings;
  ExclusiveSync m_exclusive;

  bool m_chainRunning = false;
  // The chain's turn among the synchronisations, held from its first step to its last.
  std::shared_ptr<void> m_turn;
  // While the chain runs, the search index waits to be built until it has ended.
  std::shared_ptr<void> m_derivedBuildsHeld;
  // The event index of the step the chain handed itself on to, until that step starts.
  std::optional<std::size_t> m_expectedStep;
  // When the last whole download started: everything changed since then is fetched by the
  // first periodic synchronisation.
  QDateTime m_downloadStartedAt;
};

}  // namespace kelvu
