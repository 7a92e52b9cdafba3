#include "presentation/settings/logout/organization_logout.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include "application/auth/auth_bloc.h"
#include "application/connectivity/connectivity_bloc.h"
#include "application/sync/sync_bloc.h"
#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "core/error_text.h"
#include "core/injector.h"
#include "core/logging.h"
#include "generated/messages.h"
#include "domain/sync/sync_backlog.h"
#include "infrastructure/sync/till_wipe.h"
#include "presentation/core/sync_backlog_view.h"
#include "presentation/router/app_router.h"

namespace kelvu {

namespace {
const QString kSource = QStringLiteral("OrganizationLogout");
}

namespace {
QCoro::Task<SyncBacklog> backlog() {
  auto repository = appInjector().get<ISyncBacklogRepository>();
  co_return co_await repository->getBacklog();
}
}  // namespace

OrganizationLogout::OrganizationLogout(QObject* parent) : QObject(parent) {}

void OrganizationLogout::setSync(SyncBloc* sync) {
  if (m_sync) disconnect(m_sync, nullptr, this, nullptr);
  m_sync = sync;
  if (m_sync) connect(m_sync, &BlocBase::stateChanged, this, &OrganizationLogout::onSyncState);
  emit changed();
}

void OrganizationLogout::setConnectivity(ConnectivityBloc* connectivity) {
  if (m_connectivity) disconnect(m_connectivity, nullptr, this, nullptr);
  m_connectivity = connectivity;
  if (m_connectivity)
    connect(m_connectivity, &BlocBase::stateChanged, this, &OrganizationLogout::changed);
  emit changed();
}

bool OrganizationLogout::syncing() const { return m_sync && m_sync->isSyncing(); }

bool OrganizationLogout::online() const {
  return m_connectivity && m_connectivity->status() == QStringLiteral("online");
}

void OrganizationLogout::say(const QString& text, bool error) {
  m_message = text;
  m_messageIsError = error;
  emit changed();
}

void OrganizationLogout::syncAll() {
  auto* auth = qobject_cast<AuthBloc*>(m_auth.data());
  if (!auth || !m_sync || !m_terminal) return;
  if (!m_terminal->state().terminal) {
    say(S().errorOccurred(S().selectTerminal()), true);
    return;
  }
  m_allowed = false;
  say(QString(), false);
  QPointer<OrganizationLogout> self(this);
  auth->add(auth_event::LoggedOut{EventCallback([self] {
                                    if (!self) return;
                                    self->m_syncRequested = true;
                                    self->startRun();
                                  }),
                                  FailureCallback([self](const QString& reason) {
                                    if (self) self->say(S().errorOccurred(reason), true);
                                  })});
}

void OrganizationLogout::startRun() {
  if (!m_sync || !m_terminal) return;
  // A run under way started before the press and may have missed what the session's end
  // wrote; another one follows it.
  if (m_sync->isSyncing()) {
    m_run = Run::waitingForIdle;
    emit changed();
    return;
  }
  const auto& t = m_terminal->state();
  if (!t.terminal) return;
  m_lastUpdateAtRequest = m_sync->state().lastUpdateDate;
  m_run = Run::requested;
  emit runRequested();
  m_sync->add(sync_event::TimerStarted{t.terminal->id, true, t.organization});
  emit changed();
}

void OrganizationLogout::onSyncState() {
  const bool running = m_sync->isSyncing();
  switch (m_run) {
    case Run::none:
      break;
    case Run::waitingForIdle:
      if (!running) startRun();
      break;
    case Run::requested:
      if (running) m_run = Run::running;
      break;
    case Run::running: {
      if (running) break;
      m_run = Run::none;
      // A pass shows the stored time while it runs, also one that then fails: only a pass
      // that ended without a failure and with a time of its own succeeded.
      const bool succeeded = !m_sync->hasFailure() && m_sync->state().lastUpdateDate &&
                             m_sync->state().lastUpdateDate != m_lastUpdateAtRequest;
      if (succeeded)
        checkLeftovers();
      else
        say(S().allDataNotSynced(m_sync->failureMessage()), true);
      break;
    }
  }
  emit changed();
}

void OrganizationLogout::resent() {
  if (!m_syncRequested) return;
  m_allowed = false;
  say(QString(), false);
  startRun();
}

QCoro::Task<> OrganizationLogout::checkLeftovers() {
  QPointer<OrganizationLogout> self(this);
  std::optional<SyncBacklog> left;
  QString failure;
  try {
    left = co_await backlog();
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  if (!self) co_return;
  m_losses = left ? SyncBacklogView::lossMaps(left->losses) : QVariantList();
  if (!left) {
    say(S().errorOccurred(failure), true);
  } else if (!left->nothingWaiting()) {
    devLog(QStringLiteral("%1 records are still not synced").arg(left->waiting()), kSource);
    say(S().notSynced() + QStringLiteral(": ") + QString::number(left->waiting()), true);
  } else if (!left->losses.isEmpty()) {
    // Nothing a synchronisation could still send: the rest is the administrator's to decide,
    // record by record, in the lists under the button and once more before the wipe.
    devLog(QStringLiteral("%1 records would be lost by a log-out").arg(left->losses.size()),
           kSource);
    m_allowed = true;
    say(S().logOutWouldLoseRecords(int(left->losses.size())), true);
  } else {
    m_allowed = true;
    say(S().allDataSynchronizedSuccessfully(), false);
  }
}

void OrganizationLogout::logOut(const QStringList& agreedLosses) {
  if (!canLogOut()) return;
  m_busy = true;
  emit changed();
  wipe(QSet<QString>(agreedLosses.begin(), agreedLosses.end()));
}

QCoro::Task<> OrganizationLogout::wipe(QSet<QString> agreedLosses) {
  QPointer<OrganizationLogout> self(this);
  // The periodic synchronisation stops during the wipe and comes back when the wipe is refused
  // or fails: the till is then left as it was.
  const bool periodicSync = m_sync && m_sync->timerMinutes().has_value();
  if (m_sync) m_sync->add(sync_event::TimerStopped{});
  auto wiper = appInjector().get<TillWipe>();
  const TillWipeOutcome outcome = co_await wiper->wipe(std::move(agreedLosses));
  if (!self) co_return;
  m_busy = false;
  if (!outcome.wiped()) {
    m_allowed = false;
    if (outcome.kind == TillWipeOutcome::Kind::recordsLeft) {
      // Written or refused since the check: the list is read again after the next pass.
      m_losses = SyncBacklogView::lossMaps(outcome.left.losses);
      say(S().notSynced() + QStringLiteral(": ") +
              QString::number(outcome.left.waiting() + outcome.left.losses.size()),
          true);
    } else {
      say(S().errorOccurred(outcome.failure), true);
    }
    // The stop was handled while the database answered.
    if (periodicSync && m_sync) m_sync->resumeTimer();
    co_return;
  }
  m_losses.clear();
  emit changed();
  emit loggedOut();
  if (m_router) m_router->replaceAll(LoginFormRoute());
}

}  // namespace kelvu

namespace {
void registerOrganizationLogout() {
  qmlRegisterType<kelvu::OrganizationLogout>("Kelvu.Settings", 1, 0, "OrganizationLogout");
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(registerOrganizationLogout)

#include "moc_organization_logout.cpp"
