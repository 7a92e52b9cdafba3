#include "presentation/terminal/order/cheque_components/resend/order_resend.h"

#include "application/order_resync/order_resync_action_bloc.h"
#include "application/sync/sync_bloc.h"
#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "core/injector.h"
#include "presentation/core/no_connection_retry.h"

namespace kelvu {

OrderResend::OrderResend(QObject* parent) : QObject(parent) {}

OrderResend::~OrderResend() {
  if (m_bloc) m_bloc->close();
}

void OrderResend::setOrderId(const QString& orderId) {
  if (m_orderId == orderId) return;
  m_orderId = orderId;
  emit orderIdChanged();
}

void OrderResend::setTerminalWatcher(QObject* watcher) {
  if (m_terminalWatcher == watcher) return;
  disconnect(m_watcherConnection);
  m_terminalWatcher = watcher;
  if (auto* bloc = qobject_cast<TerminalWatcherBloc*>(watcher))
    m_watcherConnection = connect(bloc, &BlocBase::stateChanged, this, &OrderResend::readyChanged);
  emit readyChanged();
}

void OrderResend::setSyncBloc(QObject* sync) {
  if (m_syncBloc == sync) return;
  m_syncBloc = sync;
  emit syncBlocChanged();
}

bool OrderResend::isBusy() const { return m_busy; }

qint64 OrderResend::terminalId() const {
  auto* watcher = qobject_cast<TerminalWatcherBloc*>(m_terminalWatcher);
  if (!watcher || !watcher->state().terminal) return 0;
  return watcher->state().terminal->id;
}

bool OrderResend::isReady() const { return terminalId() != 0 && !isBusy(); }

bool OrderResend::resend() {
  const qint64 posId = terminalId();
  if (m_orderId.isEmpty() || posId == 0 || isBusy()) return false;
  if (!m_bloc) {
    m_bloc = appInjector().get<OrderResyncActionBloc>();
    connect(m_bloc.get(), &BlocBase::stateChanged, this, &OrderResend::onStateChanged);
  }
  m_bloc->resyncOrder(m_orderId, posId);
  // Busy from the press on: the state holder takes the event on the next turn of the loop.
  m_busy = true;
  emit busyChanged();
  emit readyChanged();
  // The periodic synchronisation runs at once and starts its timer afresh.
  auto* watcher = qobject_cast<TerminalWatcherBloc*>(m_terminalWatcher);
  if (auto* sync = qobject_cast<SyncBloc*>(m_syncBloc); sync && watcher)
    retrySynchronisation(*watcher, *sync);
  return true;
}

void OrderResend::onStateChanged() {
  const bool busy = m_bloc->isLoading();
  if (busy != m_busy) {
    m_busy = busy;
    emit busyChanged();
    emit readyChanged();
  }
  maybeWhen<void>(
      m_bloc->state(), [this](const QString& message) { emit failed(message); },
      [this] { emit succeeded(); }, [] {});
}

}  // namespace kelvu
