/*
 * Loads, refunds and hides single orders by passing each request to the orders repository and
 * mirroring its progress in a variant state. Public calls only add events; the handlers emit a
 * busy state, await the repository, then emit either the result or a failed state with the error
 * text. Getters look into the variant and fall back to false or an empty string in the other
 * alternatives.
 */
#include "application/order_history/order_detail_bloc.h"

#include "core/error_text.h"

namespace kelvu {

template class Bloc<OrderDetailEvent, OrderDetailState>;
template class Bloc<OrderRemoveEvent, OrderRemoveState>;

OrderDetailBloc::OrderDetailBloc(std::shared_ptr<IOrdersLocalRepository> repository)
    : Bloc(OrderDetailInitialState{}), m_repository(std::move(repository)) {
  on<order_detail_event::GotOrderDetails>(&OrderDetailBloc::onGot);
  // A refund tapped again while the first is being written is the same refund.
  on<order_detail_event::OrderRefunded>(&OrderDetailBloc::onRefunded, EventMode::Droppable);
}

// False also while a refund runs, because the loading state replaces the loaded one and carries no
// order.
bool OrderDetailBloc::isRefunded() const {
  const auto* s = std::get_if<OrderDetailLoadedState>(&state());
  return s && s->orderDetails.order.isRefunded;
}

QString OrderDetailBloc::errorMessage() const {
  const auto* s = std::get_if<OrderDetailFailedState>(&state());
  return s ? s->errorMessage : QString();
}

QCoro::Task<> OrderDetailBloc::onGot(order_detail_event::GotOrderDetails e, Emit emitter) {
  emitter(OrderDetailLoadingState{});
  try {
    emitter(OrderDetailLoadedState{co_await m_repository->getOrderDetails(e.orderId)});
  } catch (...) {
    emitter(OrderDetailFailedState{errorText(std::current_exception())});
  }
}

QCoro::Task<> OrderDetailBloc::onRefunded(order_detail_event::OrderRefunded e, Emit emitter) {
  emitter(OrderDetailLoadingState{});
  // The repository refuses an order that is already refunded, in the refund's own transaction.
  try {
    // The repository hands back the order with its details, so the refund shows without a second
    // load.
    emitter(OrderDetailLoadedState{co_await m_repository->refundOrder(e.orderId)});
  } catch (...) {
    emitter(OrderDetailFailedState{errorText(std::current_exception())});
  }
}

void OrderDetailBloc::load(const QString& orderId) {
  add(order_detail_event::GotOrderDetails{orderId});
}

void OrderDetailBloc::refund(const QString& orderId) {
  add(order_detail_event::OrderRefunded{orderId});
}

OrderRemoveBloc::OrderRemoveBloc(std::shared_ptr<IOrdersLocalRepository> repository)
    : Bloc(OrderRemoveInitialState{}), m_repository(std::move(repository)) {
  // Removals run one at a time: one added while another is being written is ignored.
  on<order_remove_event::OrderRemovedFromList>(&OrderRemoveBloc::onRemoved, EventMode::Droppable);
}

QString OrderRemoveBloc::errorMessage() const {
  const auto* s = std::get_if<OrderRemoveFailedState>(&state());
  return s ? s->errorMessage : QString();
}

QCoro::Task<> OrderRemoveBloc::onRemoved(order_remove_event::OrderRemovedFromList e, Emit emitter) {
  emitter(OrderRemoveRemovingState{});
  try {
    co_await m_repository->hideOrder(e.order.id);
    emitter(OrderRemoveRemovedState{});
  } catch (...) {
    emitter(OrderRemoveFailedState{errorText(std::current_exception())});
  }
}

void OrderRemoveBloc::remove(const QString& orderId) {
  Order order;
  // Only the id is filled in, as onRemoved reads nothing else; the other fields keep their
  // defaults.
  order.id = orderId;
  add(order_remove_event::OrderRemovedFromList{order});
}

}  // namespace kelvu

#include "moc_order_detail_bloc.cpp"
