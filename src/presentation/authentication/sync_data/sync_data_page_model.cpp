#include "presentation/authentication/sync_data/sync_data_page_model.h"

#include <QPointer>
#include <QVariantMap>
#include <array>
#include <cmath>

#include "core/injector.h"
#include "core/storage/storage_helper.h"
#include "infrastructure/datasources/app_database.h"
#include "presentation/router/app_router.h"

namespace kelvu {

namespace {

struct Step {
  const char* key;  // the title's message key
  SyncGroup group;
};
// In the order shown, which is the order the chain runs in.
constexpr std::array<Step, kSyncGroupCount> kSteps{{
    {"organization", SyncGroup::Organization},
    {"accountInformation", SyncGroup::AccountInfo},
    {"categories", SyncGroup::Categories},
    {"priceTypes", SyncGroup::PriceTypes},
    {"accounts", SyncGroup::Accounts},
    {"products", SyncGroup::Products},
    {"payment_method", SyncGroup::PaymentMethods},
    {"clients", SyncGroup::Clients},
    {"cashiers", SyncGroup::Staff},
}};

}  // namespace

SyncDataPageModel::SyncDataPageModel(QObject* parent)
    : QObject(parent),
      m_bloc(appInjector().get<SyncOrganizationBloc>()),
      m_settings(appInjector().get<StorageHelper>()) {
  connect(m_bloc.get(), &BlocBase::stateChanged, this, &SyncDataPageModel::onState);
}

SyncDataPageModel::~SyncDataPageModel() { m_bloc->close(); }

void SyncDataPageModel::setRoute(RouteEntry* route) {
  if (m_route || !route) return;
  m_route = route;
  if (const auto* args = route->info().argsAs<SyncDataRouteArgs>()) m_args = *args;
  emit routeChanged();
  if (!m_args) return;
  if (!m_args->isMigration) start();
}

void SyncDataPageModel::start() {
  m_syncStarted = true;
  m_derivedBuildsHeld = appInjector().get<AppDatabase>()->holdDerivedBuilds();
  m_bloc->add(sync_organization_event::StartedFetchingCategories{
      m_args->tokens, m_args->organization, m_args->organizations, m_args->posTerminal,
      m_args->isMigration, m_args->agreedLosses});
  emit changed();
}

void SyncDataPageModel::cashierListRead() { m_derivedBuildsHeld.reset(); }

void SyncDataPageModel::startMigration() {
  if (m_args && !m_syncStarted) start();
}

// A terminal being migrated keeps its PINs and carts through a reload as well.
void SyncDataPageModel::reload() {
  if (m_args) start();
}

void SyncDataPageModel::retrySave() {
  if (m_args && allLoaded() && !isAllDataSaved()) sendSetAllData();
}

void SyncDataPageModel::sendSetAllData() {
  m_setAllDataSent = true;
  m_bloc->add(sync_organization_event::SetAllData{m_args->tokens, m_args->organization,
                                                  m_args->organizations, m_args->posTerminals,
                                                  m_args->posTerminal});
}

void SyncDataPageModel::onState() {
  if (m_args && allLoaded() && !m_setAllDataSent) sendSetAllData();
  // The migration is done only once its data is stored: a failed final step leaves the flag,
  // so the next start runs the migration again instead of going on with half the data.
  if (isMigration() && isAllDataSaved() && !m_flagRemoved) {
    m_flagRemoved = true;
    removeMigrationFlag(false);
  }
  const bool saveFailed = allLoaded() && !isAllDataSaved() && !allDataErrorMessage().isEmpty();
  if (anyFailed() || saveFailed || (isMigration() && isAllDataSaved())) m_derivedBuildsHeld.reset();
  emit changed();
}

QCoro::Task<> SyncDataPageModel::removeMigrationFlag(bool thenLeave) {
  QPointer<SyncDataPageModel> self(this);
  auto settings = m_settings;
  co_await settings->remove(StorageKeys::needsMigrationSync);
  if (thenLeave && self) appInjector().get<AppRouter>()->replaceAll(CashierLoginRoute());
}

void SyncDataPageModel::continueToCashierLogin() {
  if (isMigration() && isAllDataSaved()) removeMigrationFlag(true);
}

// The steps run one after another: a step runs only once every step before it is in. A later
// step already marked loading (the first step marks several at once) has not started, and
// after a failure it never will: it shows as not reached, not as a second spinner below a
// hidden row.
std::array<SyncOrganizationState::Group, kSyncGroupCount> SyncDataPageModel::shownGroups() const {
  std::array<SyncOrganizationState::Group, kSyncGroupCount> out;
  bool notReached = false;
  for (std::size_t i = 0; i < kSteps.size(); ++i) {
    out[i] = m_bloc->state().group(kSteps[i].group);
    if (notReached) out[i].loading = false;
    // The organisation's row is not required: the steps after it do not wait for it.
    if (i > 0) notReached = notReached || !out[i].loaded;
    notReached = notReached || out[i].failed;
  }
  return out;
}

QVariantList SyncDataPageModel::steps() const {
  QVariantList out;
  bool previousLoaded = true;
  const auto groups = shownGroups();
  // The organisation's title ends in a colon: it reads as a label of the chosen organisation,
  // and without a name to follow it the row says nothing.
  const QString organization = m_args ? m_args->organization.name.trimmed() : QString();
  for (std::size_t i = 0; i < kSteps.size(); ++i) {
    const auto& g = groups[i];
    const bool isOrganization = kSteps[i].group == SyncGroup::Organization;
    out << QVariantMap{
        {QStringLiteral("key"), QString::fromLatin1(kSteps[i].key)},
        {QStringLiteral("detail"), isOrganization ? organization : QString()},
        {QStringLiteral("omitted"), isOrganization && organization.isEmpty()},
        {QStringLiteral("loading"), g.loading},
        {QStringLiteral("loaded"), g.loaded},
        {QStringLiteral("failed"), g.failed},
        {QStringLiteral("error"), g.errorMessage},
        {QStringLiteral("shown"), i == 0 || previousLoaded || g.loading || g.loaded || g.failed}};
    previousLoaded = g.loaded;
  }
  return out;
}

bool SyncDataPageModel::anyFailed() const {
  for (const auto& step : kSteps)
    if (m_bloc->state().group(step.group).failed) return true;
  return false;
}

// The organisation step is not needed: its rows are only the list to choose from.
bool SyncDataPageModel::allLoaded() const {
  for (std::size_t i = 1; i < kSteps.size(); ++i)
    if (!m_bloc->state().group(kSteps[i].group).loaded) return false;
  return true;
}

qreal SyncDataPageModel::progress() const {
  int loaded = 0;
  bool loading = false;
  for (const auto& g : shownGroups()) {
    loaded += g.loaded;
    loading = loading || g.loading;
  }
  return (loaded + (loading ? 0.5 : 0.0)) / kSteps.size();
}

int SyncDataPageModel::progressPercent() const {
  // Truncated, with a little room for the sum's rounding: 9 of 9 is 100, not 99.
  return static_cast<int>(std::floor(progress() * 100.0 + 1e-9));
}

}  // namespace kelvu

#include "moc_sync_data_page_model.cpp"
