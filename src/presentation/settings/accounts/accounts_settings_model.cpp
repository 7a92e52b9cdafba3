/*
 * Serves the accounts section with two blocs: one reads the stored accounts, the other downloads
 * them. sync() checks the terminal, start() reads the tokens and hands the download to its bloc,
 * and followSync() turns that bloc's states into notices. A finished accounts step makes the
 * reader read again, which refreshes the list.
 */
#include "presentation/settings/accounts/accounts_settings_model.h"

#include <QPointer>

#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "core/error_text.h"
#include "core/injector.h"
#include "core/storage/storage_helper.h"
#include "generated/messages.h"

namespace kelvu {

AccountsSettingsModel::AccountsSettingsModel(QObject* parent)
    : QObject(parent),
      m_reader(appInjector().get<OrgAccountsBloc>()),
      m_sync(appInjector().get<SyncOrganizationBloc>()) {
  connect(m_reader.get(), &BlocBase::stateChanged, this, [this] {
    // A state that is not loading may come before the first read begins, so a read counts as done
    // only once loading was seen and then ended. Otherwise view() could say "empty" too early.
    if (m_reader->isLoading())
      m_sawRead = true;
    else if (m_sawRead)
      m_readDone = true;
    emit changed();
  });
  connect(m_sync.get(), &BlocBase::stateChanged, this, &AccountsSettingsModel::followSync);
  connect(m_sync.get(), &SyncOrganizationBloc::chainRunningChanged, this,
          &AccountsSettingsModel::changed);
  // Started after the connections, so the first loading state is not missed.
  m_reader->started();
}

AccountsSettingsModel::~AccountsSettingsModel() {
  m_reader->close();
  // The download ends with the step under way; the section hears nothing more of it.
  m_sync->disconnect(this);
  // Closed after the disconnect, so a state reported while closing does not run followSync() on an
  // object being destroyed.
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
  // The error comes before the list: a failed read shows it even if the state still has accounts.
  if (!m_reader->errorMessage().isEmpty()) return QStringLiteral("error");
  return m_reader->state().accounts.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
}

bool AccountsSettingsModel::isSyncing() const {
  // `m_starting` covers the token reads, when the bloc has not yet been given the download; the
  // other two cover the accounts step and the steps after it.
  return m_starting || m_sync->state().isAccountsLoading || m_sync->isChainRunning();
}

void AccountsSettingsModel::followSync() {
  const auto& s = m_sync->state();
  emit changed();
  const bool loaded = s.isAccountsLoaded && !s.isAccountsLoading;
  const bool failed = s.isAccountsFailed && !s.isAccountsLoading;
  // Only the change into an outcome is told: states loaded, loaded give one notice, while loaded,
  // loading, loaded give two, because loading clears the remembered outcome.
  const bool newlyLoaded = loaded && !m_toldLoaded;
  const bool newlyFailed = failed && !m_toldFailed;
  // Stored before the notice goes out, so a handler that causes another state does not get the
  // same outcome again.
  m_toldLoaded = loaded;
  m_toldFailed = failed;
  if (newlyLoaded) {
    m_reader->started();
    emit notice(QStringLiteral("success"), S().accountsSynced());
  } else if (newlyFailed) {
    emit notice(QStringLiteral("error"), S().accountsNotSynced(s.accountsErrorMessage));
  }
}

void AccountsSettingsModel::sync(TerminalWatcherBloc* terminalWatcher) {
  if (isSyncing()) return;
  const auto* watched = terminalWatcher ? &terminalWatcher->state() : nullptr;
  if (!watched || !watched->terminal) {
    emit notice(QStringLiteral("error"), S().terminalSignInDataMissing());
    return;
  }
  // Without an organization the download gets id 0; only a missing terminal stops it.
  start(watched->terminal->id, watched->organization ? watched->organization->id : 0);
}

// The ids come by value, so the coroutine keeps them whatever the watcher's state becomes during
// the reads.
QCoro::Task<> AccountsSettingsModel::start(qint64 posTerminalId, qint64 organizationId) {
  QPointer<AccountsSettingsModel> self(this);
  auto settings = appInjector().get<StorageHelper>();
  m_starting = true;
  emit changed();
  // Nobody awaits this task: whatever the reads raise ends here, told, with the button free.
  std::optional<QString> access, refresh;
  QString failure;
  try {
    access = co_await settings->getSecureString(StorageKeys::accessToken);
    // Reached even if the model went during the first read. It uses only locals, and `self` is
    // checked before any member is touched.
    refresh = co_await settings->getSecureString(StorageKeys::refreshToken);
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  // Left meanwhile: nothing is started for a section that is gone.
  if (!self) co_return;
  m_starting = false;
  emit changed();
  if (!failure.isEmpty()) {
    emit notice(QStringLiteral("error"), S().errorOccurred(failure));
    co_return;
  }
  if (!access || access->isEmpty()) {
    emit notice(QStringLiteral("error"), S().terminalSignInDataMissing());
    co_return;
  }
  sync_organization_event::StartedFetchingAccounts event;
  // Tokens takes the refresh token first; both are strings, so a swap would compile. A missing
  // refresh token goes on as an empty one, while a missing access token has already ended the
  // start.
  event.tokens = Tokens{refresh.value_or(QString()), *access};
  event.organizationId = organizationId;
  event.posTerminalId = posTerminalId;
  m_sync->add(event);
}

}  // namespace kelvu

#include "moc_accounts_settings_model.cpp"
