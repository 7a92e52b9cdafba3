/*
 * Turns one resend request into a run of states: Loading first, then Success or Failed, depending
 * on what the awaited repository call gives back. A thrown exception and a returned error both end
 * in Failed, each with its own source for the text.
 */
#include "application/order_resync/order_resync_action_bloc.h"

#include "core/error_text.h"

namespace kelvu {

template class Bloc<OrderResyncActionEvent, OrderResyncActionState>;

OrderResyncActionBloc::OrderResyncActionBloc(std::shared_ptr<ISyncRepository> repository)
    : Bloc(order_resync_state::Initial{}), m_repository(std::move(repository)) {
  // A second tap while the order is on its way would send it twice.
  on<order_resync_event::ResyncOrder>(&OrderResyncActionBloc::onResync, EventMode::Droppable);
}

QCoro::Task<> OrderResyncActionBloc::onResync(order_resync_event::ResyncOrder e, Emit emitter) {
  emitter(order_resync_state::Loading{});
  std::optional<NetworkResult<Unit>> outcome;
  std::exception_ptr error;
  try {
    // The coroutine's own copy keeps the repository alive while the call is suspended.
    auto repository = m_repository;
    outcome = co_await repository->resendOrder(e.orderId, e.posId);
  } catch (...) {
    error = std::current_exception();
  }
  // Without an exception the assignment in the try block has completed, so outcome holds a value
  // and may be dereferenced.
  if (error) {
    emitter(order_resync_state::Failed{errorText(error)});
  } else if (outcome->hasError()) {
    emitter(order_resync_state::Failed{outcome->error().message()});
  } else {
    emitter(order_resync_state::Success{});
  }
}

}  // namespace kelvu

#include "moc_order_resync_action_bloc.cpp"
