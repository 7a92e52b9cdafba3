#include "presentation/settings/accounts/accounts_settings_model.h"

#include <QCoreApplication>
#include <QPointer>

#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "core/injector.h"
#include "core/storage/storage_helper.h"
#include "generated/messages.h"

namespace kelvu {

namespace {

// The download of a section that was left while it ran, until it ends.
std::shared_ptr<SyncOrganizationBloc>& runningDownload() {
  static std::shared_ptr<SyncOrganizationBloc> running;
  return running;
}

void keepUntilEnded(const std::shared_ptr<SyncOrganizationBloc>& bloc) {
  if (runningDownload() == bloc) return;
  runningDownload() = bloc;
  // Never outlive the application: a download still running at quit is given up.
  QObject::connect(
      QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
      [] {
        if (auto left = std::move(runningDownload())) left->close();
      },
      Qt::SingleShotConnection);
  QObject::connect(bloc.get(), &SyncOrganizationBloc::chainRunningChanged, bloc.get(),
                   [raw = bloc.get()] {
                     if (raw->isChainRunning()) return;
                     // Let go once the step that ended has returned: the holder must not be
                     // destroyed inside its own handler.
                     QMetaObject::invokeMethod(
                         QCoreApplication::instance(),
                         [raw] {
                           if (runningDownload().get() == raw && !raw->isChainRunning()) {
                             auto ended = std::move(runningDownload());
                             ended->close();
                           }
                         },
                         Qt::QueuedConnection);
                   });
}

}  // namespace

AccountsSettingsModel::AccountsSettingsModel(QObject* parent)
    : QObject(parent), m_reader(appInjector().get<OrgAccountsBloc>()) {
  auto& running = runningDownload();
  m_sync =
      running && running->isChainRunning() ? running : appInjector().get<SyncOrganizationBloc>();
  m_accountsLoading = m_sync->state().isAccountsLoading;
  connect(m_reader.get(), &BlocBase::stateChanged, this, [this] {
    if (m_reader->isLoading())
      m_sawRead = true;
    else if (m_sawRead)
      m_readDone = true;
    emit changed();
  });
  connect(m_sync.get(), &BlocBase::stateChanged, this, &AccountsSettingsModel::followSync);
  connect(m_sync.get(), &SyncOrganizationBloc::chainRunningChanged, this,
          &AccountsSettingsModel::changed);
  m_reader->started();
}

AccountsSettingsModel::~AccountsSettingsModel() {
  m_reader->close();
  if (m_sync->isChainRunning())
    keepUntilEnded(m_sync);
  else if (runningDownload() != m_sync)
    m_sync->close();
}

QVariantList AccountsSettingsModel::accounts() const {
  // Texts made here: a script number would lose the last digits of an id beyond 2^53.
  QVariantList out;
  for (const auto& a : m_reader->state().accounts)
    out << QVariantMap{{QStringLiteral("id"), QString::number(a.id)},
                       {QStringLiteral("name"), a.name},
                       {QStringLiteral("type"), QString::number(a.type)}};
  return out;
}

QString AccountsSettingsModel::view() const {
  if (!m_readDone || m_reader->isLoading()) return QStringLiteral("loading");
  if (!m_reader->errorMessage().isEmpty()) return QStringLiteral("error");
  return m_reader->state().accounts.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
}

bool AccountsSettingsModel::isSyncing() const {
  return m_starting || m_sync->state().isAccountsLoading || m_sync->isChainRunning();
}

void AccountsSettingsModel::followSync() {
  const auto& s = m_sync->state();
  const bool wasLoading = m_accountsLoading;
  m_accountsLoading = s.isAccountsLoading;
  emit changed();
  if (!wasLoading || s.isAccountsLoading) return;
  if (s.isAccountsLoaded) {
    m_reader->started();
    emit notice(QStringLiteral("success"), S().allDone());
  } else if (s.isAccountsFailed) {
    emit notice(QStringLiteral("error"), S().accountsNotSynced(s.accountsErrorMessage));
  }
}

void AccountsSettingsModel::sync(TerminalWatcherBloc* terminalWatcher) {
  if (!terminalWatcher || isSyncing()) return;
  const auto& watched = terminalWatcher->state();
  if (!watched.terminal) return;
  start(watched.terminal->id, watched.organization ? watched.organization->id : 0);
}

QCoro::Task<> AccountsSettingsModel::start(qint64 posTerminalId, qint64 organizationId) {
  QPointer<AccountsSettingsModel> self(this);
  auto settings = appInjector().get<StorageHelper>();
  m_starting = true;
  emit changed();
  const auto access = co_await settings->getSecureString(StorageKeys::accessToken);
  const auto refresh = co_await settings->getSecureString(StorageKeys::refreshToken);
  // Left meanwhile: nothing is started for a section that is gone.
  if (!self) co_return;
  m_starting = false;
  emit changed();
  if (!access || access->isEmpty()) co_return;
  sync_organization_event::StartedFetchingAccounts event;
  event.tokens = Tokens{refresh.value_or(QString()), *access};
  event.organizationId = organizationId;
  event.posTerminalId = posTerminalId;
  m_sync->add(event);
}

}  // namespace kelvu

#include "moc_accounts_settings_model.cpp"
