/*
 * Hands the order's id to a resync holder and turns that holder's settled state into a finish()
 * call.
 */
#include "presentation/terminal/order/cheque_components/resend/order_resend.h"

#include "application/order_resync/order_resync_action_bloc.h"
#include "core/injector.h"

namespace kelvu {

OrderResend::OrderResend(QObject* parent) : RecordResend(parent) {}

OrderResend::~OrderResend() {
  if (m_bloc) m_bloc->close();
}

void OrderResend::setOrderId(const QString& orderId) {
  if (m_orderId == orderId) return;
  m_orderId = orderId;
  emit orderIdChanged();
}

bool OrderResend::send(qint64 posId) {
  // Without an order id nothing is created or sent, and false tells the caller so.
  if (m_orderId.isEmpty()) return false;
  if (!m_bloc) {
    m_bloc = appInjector().get<OrderResyncActionBloc>();
    connect(m_bloc.get(), &BlocBase::stateChanged, this, &OrderResend::onStateChanged);
  }
  m_bloc->resyncOrder(m_orderId, posId);
  synchronise();
  return true;
}

void OrderResend::onStateChanged() {
  // A loading state carries no outcome yet; finish() is left to the state that follows it.
  if (m_bloc->isLoading()) return;
  maybeWhen<void>(
      m_bloc->state(), [this](const QString& message) { finish(false, message); },
      [this] { finish(true); }, [] {});
}

}  // namespace kelvu

#include "moc_order_resend.cpp"
