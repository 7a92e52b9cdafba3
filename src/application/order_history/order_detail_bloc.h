/*
 * Defines two independent blocs, one that loads and refunds an order and one that hides it, each
 * with its own events and states. A state is a std::variant whose alternatives carry only the data
 * that exists at that moment, so an order is reachable only when loaded and an error text only
 * after a failure. The Q_PROPERTY getters are computed from the current alternative and share the
 * stateChanged signal. Both blocs start in their initial state and answer a handled request with a
 * busy state first.
 */
#pragma once
// One stored order for the order receipt view, and its refund: the order marked refunded, its
// stock put back and, for a customer, its balance and debt payments returned to the ledger, in
// one transaction of the orders repository.

#include <memory>
#include <variant>

#include "core/bloc.h"
#include "domain/orders/i_orders_local_repository.h"

namespace kelvu {

namespace order_detail_event {
struct GotOrderDetails {
  QString orderId;
  bool operator==(const GotOrderDetails&) const = default;
  KELVU_VALUE_TEXT("OrderDetailEvent.gotOrderDetails", orderId)
};
// Leads through the same loading, loaded and failed states as GotOrderDetails, so a view needs no
// separate path for refunds.
struct OrderRefunded {
  QString orderId;
  bool operator==(const OrderRefunded&) const = default;
  KELVU_VALUE_TEXT("OrderDetailEvent.orderRefunded", orderId)
};
}  // namespace order_detail_event

using OrderDetailEvent =
    std::variant<order_detail_event::GotOrderDetails, order_detail_event::OrderRefunded>;

// Holds until a load or refund is handled; isLoading and isLoaded are both false here.
struct OrderDetailInitialState {
  bool operator==(const OrderDetailInitialState&) const = default;
  KELVU_VALUE_TEXT("OrderDetailState.initial")
};
// Carries no order, so the one loaded before is gone from the state until the repository answers.
struct OrderDetailLoadingState {
  bool operator==(const OrderDetailLoadingState&) const = default;
  KELVU_VALUE_TEXT("OrderDetailState.loading")
};
// Reached by load and refund alike; isRefunded reads the flag inside the order, not which call led
// here.
struct OrderDetailLoadedState {
  OrderWithDetails orderDetails;
  bool operator==(const OrderDetailLoadedState&) const = default;
  KELVU_VALUE_TEXT("OrderDetailState.loaded", orderDetails)
};
// Replaces the loaded state entirely: after a refused refund the order must be loaded again to be
// seen.
struct OrderDetailFailedState {
  QString errorMessage;
  bool operator==(const OrderDetailFailedState&) const = default;
  KELVU_VALUE_TEXT("OrderDetailState.failed", errorMessage)
};
using OrderDetailState = std::variant<OrderDetailInitialState, OrderDetailLoadingState,
                                      OrderDetailLoadedState, OrderDetailFailedState>;

extern template class Bloc<OrderDetailEvent, OrderDetailState>;
class OrderDetailBloc : public Bloc<OrderDetailEvent, OrderDetailState> {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
  Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY stateChanged)
  Q_PROPERTY(bool isRefunded READ isRefunded NOTIFY stateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)

 public:
  explicit OrderDetailBloc(std::shared_ptr<IOrdersLocalRepository> repository);

  bool isLoading() const { return std::holds_alternative<OrderDetailLoadingState>(state()); }
  bool isLoaded() const { return std::holds_alternative<OrderDetailLoadedState>(state()); }
  bool isRefunded() const;
  // Empty in the initial, loading and loaded states.
  QString errorMessage() const;

  Q_INVOKABLE void load(const QString& orderId);
  Q_INVOKABLE void refund(const QString& orderId);

 private:
  QCoro::Task<> onGot(order_detail_event::GotOrderDetails e, Emit emitter);
  QCoro::Task<> onRefunded(order_detail_event::OrderRefunded e, Emit emitter);

  std::shared_ptr<IOrdersLocalRepository> m_repository;
};

namespace order_remove_event {
// Holds a whole Order, though the handler uses only its id.
struct OrderRemovedFromList {
  Order order;
  bool operator==(const OrderRemovedFromList&) const = default;
  KELVU_VALUE_TEXT("OrderRemoveEvent.orderRemovedFromList", order)
};
}  // namespace order_remove_event

using OrderRemoveEvent = std::variant<order_remove_event::OrderRemovedFromList>;

struct OrderRemoveInitialState {
  bool operator==(const OrderRemoveInitialState&) const = default;
  KELVU_VALUE_TEXT("OrderRemoveState.initial")
};
struct OrderRemoveRemovingState {
  bool operator==(const OrderRemoveRemovingState&) const = default;
  KELVU_VALUE_TEXT("OrderRemoveState.removing")
};
// Stays until the next removal is handled, since no event leads back to the initial state.
struct OrderRemoveRemovedState {
  bool operator==(const OrderRemoveRemovedState&) const = default;
  KELVU_VALUE_TEXT("OrderRemoveState.removed")
};
struct OrderRemoveFailedState {
  QString errorMessage;
  bool operator==(const OrderRemoveFailedState&) const = default;
  KELVU_VALUE_TEXT("OrderRemoveState.failed", errorMessage)
};
using OrderRemoveState = std::variant<OrderRemoveInitialState, OrderRemoveRemovingState,
                                      OrderRemoveRemovedState, OrderRemoveFailedState>;

// Hides one order from the history (the Remove button of a refused order); the order stays.
extern template class Bloc<OrderRemoveEvent, OrderRemoveState>;
// Separate from OrderDetailBloc, so hiding an order leaves the state of a loaded receipt
// untouched.
class OrderRemoveBloc : public Bloc<OrderRemoveEvent, OrderRemoveState> {
  Q_OBJECT
  Q_PROPERTY(bool isRemoving READ isRemoving NOTIFY stateChanged)
  Q_PROPERTY(bool isRemoved READ isRemoved NOTIFY stateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)

 public:
  explicit OrderRemoveBloc(std::shared_ptr<IOrdersLocalRepository> repository);

  bool isRemoving() const { return std::holds_alternative<OrderRemoveRemovingState>(state()); }
  bool isRemoved() const { return std::holds_alternative<OrderRemoveRemovedState>(state()); }
  QString errorMessage() const;

  Q_INVOKABLE void remove(const QString& orderId);

 private:
  QCoro::Task<> onRemoved(order_remove_event::OrderRemovedFromList e, Emit emitter);

  std::shared_ptr<IOrdersLocalRepository> m_repository;
};

}  // namespace kelvu
