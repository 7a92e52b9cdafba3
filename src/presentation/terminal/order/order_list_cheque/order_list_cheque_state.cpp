#include "presentation/terminal/order/order_list_cheque/order_list_cheque_state.h"

#include "core/error_text.h"
#include "core/injector.h"
#include "domain/orders/i_orders_local_repository.h"

namespace kelvu {

OrderListChequeState::OrderListChequeState(QObject* parent)
    : QObject(parent), m_order(new ReceiptOrder(this)) {}

void OrderListChequeState::setOrderId(const QString& orderId) {
  if (m_orderId == orderId) return;
  m_orderId = orderId;
  emit orderIdChanged();
  // An open receipt can be given the next sale: the earlier order must not stay on screen
  // while refund and print act on the new id.
  if (m_complete) {
    m_order->setOrder(std::nullopt);
    load();
  }
}

void OrderListChequeState::componentComplete() {
  m_complete = true;
  load();
}

void OrderListChequeState::setStatus(Status status, const QString& error, bool missing) {
  if (m_status == status && m_errorMessage == error && m_orderMissing == missing) return;
  m_status = status;
  m_errorMessage = error;
  m_orderMissing = missing;
  emit statusChanged();
}

void OrderListChequeState::load() { run(false); }

void OrderListChequeState::refund() { run(true); }

QCoro::Task<> OrderListChequeState::run(bool refunding) {
  if (m_orderId.isEmpty()) co_return;
  const quint64 request = ++m_latest;
  const QString orderId = m_orderId;
  QPointer<OrderListChequeState> self(this);
  setStatus(Loading);
  auto orders = appInjector().get<IOrdersLocalRepository>();
  std::optional<OrderWithDetails> result;
  QString error;
  try {
    result = refunding ? co_await orders->refundOrder(orderId)
                       : co_await orders->getOrderDetails(orderId);
  } catch (...) {
    error = errorText(std::current_exception());
  }
  if (!self || request != m_latest) co_return;
  // An order that is not there is said so in the cashier's language, its id kept as the
  // detail: the store's English sentence around it would stand inside that language.
  const bool missing = error == QStringLiteral("No order with id ") + orderId;
  if (missing) error = orderId;
  if (!result) {
    // A failed refund keeps the order it was asked for on screen; a failed load has none.
    if (!refunding) m_order->setOrder(std::nullopt);
    setStatus(Failed, error, missing);
    co_return;
  }
  m_order->setOrder(std::move(result));
  setStatus(Loaded);
}

}  // namespace kelvu

#include "moc_order_list_cheque_state.cpp"
