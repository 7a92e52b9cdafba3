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
#include "core/storage/storage_helper.h"
#include "generated/messages.h"
#include "infrastructure/datasources/app_database.h"
#include "infrastructure/orders/order_ledger.h"
#include "presentation/router/app_router.h"

namespace kelvu {

namespace {
const QString kSource = QStringLiteral("OrganizationLogout");
}

QCoro::Task<LogoutLeftovers> logoutLeftovers() {
  auto db = appInjector().get<AppDatabase>();
  co_return co_await db->run([](db::Connection& c) {
    LogoutLeftovers left;
    // Refused orders are left out of the upload but are lost all the same, hidden ones too.
    for (const auto& row : c.select(QStringLiteral(
             "SELECT * FROM orders WHERE external_id IS NULL AND invalidated = 1 ORDER BY date")))
      left.refusedOrders << Order::fromRow(row);
    // The rows the upload picks: shifts of staff without a server cashier id are never sent,
    // and an order without lines carries nothing to send.
    left.waiting =
        c.selectOne(QStringLiteral(
                        "SELECT (SELECT count(*) FROM orders o WHERE o.external_id IS NULL AND"
                        "  o.invalidated = 0 AND EXISTS (SELECT 1 FROM orders_products l"
                        "  WHERE l.order_id = o.id))"
                        " + (SELECT count(*) FROM clients WHERE external_id = 0 OR synced = 0)"
                        " + (SELECT count(*) FROM client_transactions"
                        "    WHERE synced = 0 AND order_id IS NULL)"
                        " + (SELECT count(*) FROM sessions s JOIN staff_members m"
                        "    ON m.id = s.staff_id"
                        "    WHERE s.synced = 0 AND m.cashier_external_id IS NOT NULL)"))
            ->first()
            .toLongLong();
    return left;
  });
}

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
    say(S().errorOccurred(QStringLiteral("no terminal")), true);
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
      const bool succeeded = m_sync->state().lastUpdateDate &&
                             m_sync->state().lastUpdateDate != m_lastUpdateAtRequest;
      if (!succeeded)
        say(m_sync->failureIsNoInternet() ? S().no_internet()
                                          : S().errorOccurred(m_sync->failureMessage()),
            true);
      // Also after a failure: a refusal may be what failed it, and the refused are named.
      checkLeftovers(succeeded);
      break;
    }
  }
  emit changed();
}

void OrganizationLogout::resent() {
  m_allowed = false;
  if (m_syncRequested) {
    say(QString(), false);
    startRun();
  } else {
    checkLeftovers(false);
  }
  emit changed();
}

QCoro::Task<> OrganizationLogout::checkLeftovers(bool afterRun) {
  QPointer<OrganizationLogout> self(this);
  std::optional<LogoutLeftovers> left;
  QString failure;
  try {
    left = co_await logoutLeftovers();
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  if (!self) co_return;
  if (!left) {
    say(S().errorOccurred(failure), true);
    co_return;
  }
  m_refusedOrders.clear();
  for (const Order& order : left->refusedOrders)
    m_refusedOrders << QVariantMap{{QStringLiteral("id"), order.id},
                                   {QStringLiteral("number"), orders::orderIdLastGroup(order.id)},
                                   {QStringLiteral("date"), order.date},
                                   {QStringLiteral("totalPrice"), order.totalPrice}};
  emit changed();
  if (!afterRun) co_return;
  if (!left->refusedOrders.isEmpty()) {
    devLog(QStringLiteral("%1 refused orders hold the log-out back").arg(left->refusedOrders.size()),
           kSource);
    // The list under the button says what holds the log-out back and how to send it again.
    say(QString(), false);
  } else if (left->waiting > 0) {
    devLog(QStringLiteral("%1 records are still not synced").arg(left->waiting), kSource);
    say(S().notSynced() + QStringLiteral(": ") + QString::number(left->waiting), true);
  } else {
    m_allowed = true;
    say(S().allDataSynchronizedSuccessfully(), false);
  }
}

void OrganizationLogout::logOut() {
  if (!canLogOut()) return;
  m_busy = true;
  emit changed();
  wipe();
}

QCoro::Task<> OrganizationLogout::wipe() {
  QPointer<OrganizationLogout> self(this);
  // The periodic synchronisation stops during the wipe and comes back when the wipe is refused
  // or fails: the till is then left as it was.
  const bool periodicSync = m_sync && m_sync->timerMinutes().has_value();
  if (m_sync) m_sync->add(sync_event::TimerStopped{});
  QString failure;
  bool dataLeft = false;
  try {
    // Nothing may have been written since the check; a sale left now would be lost.
    if (!(co_await logoutLeftovers()).isEmpty()) {
      dataLeft = true;
    } else {
      co_await appInjector().get<AppDatabase>()->clearDatabase();
      co_await appInjector().get<StorageHelper>()->clearAll();
    }
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  if (!self) co_return;
  m_busy = false;
  if (dataLeft || !failure.isEmpty()) {
    devLogError(QStringLiteral("The log-out stopped: ") +
                    (dataLeft ? QStringLiteral("unsynced records") : failure),
                kSource);
    m_allowed = false;
    say(dataLeft ? S().notSynced() : S().errorOccurred(failure), true);
    // The stop was handled while the database answered.
    if (periodicSync && m_sync) m_sync->resumeTimer();
    co_return;
  }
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
