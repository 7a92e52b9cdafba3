/*
 * Follows the stored orders of the staff member whose id is kept in secure storage and offers them
 * as a list model. startWatching leads to a check of that id and then to a subscription, whose
 * deliveries become OrdersListUpdated events and, through their handler, loaded states. The
 * stateChanged signal then drives refreshOrders, which fills m_orders. Closing cancels the
 * subscription before the bloc itself stops.
 */
#include "application/order_history/order_history_bloc.h"

#include "infrastructure/orders/order_ledger.h"

namespace kelvu {

template class Bloc<OrderHistoryEvent, OrderHistoryState>;

OrderHistoryBloc::OrderHistoryBloc(std::shared_ptr<IOrdersLocalRepository> orders,
                                   std::shared_ptr<StorageHelper> storage,
                                   std::shared_ptr<IStaffLocalRepository> staff)
    : Bloc(OrderHistoryInitialState{}),
      m_repository(std::move(orders)),
      m_storage(std::move(storage)),
      m_staff(std::move(staff)),
      m_orders(
          new DiffingListModel({"id", "number", "date", "totalPrice", "changeAmount", "isRefunded",
                                "invalidated", "uploaded", "clientId", "externalId"},
                               this)) {
  on<order_history_event::StartedWatchingOrders>(&OrderHistoryBloc::onStarted);
  on<order_history_event::OrdersListUpdated>(&OrderHistoryBloc::onListUpdated);
  connect(this, &BlocBase::stateChanged, this, &OrderHistoryBloc::refreshOrders);
}

OrderHistoryBloc::~OrderHistoryBloc() { OrderHistoryBloc::close(); }

void OrderHistoryBloc::close() {
  m_subscription.cancel();
  Bloc::close();
}

// Zero both before the first delivery and for an empty list; loaded() tells the two apart.
int OrderHistoryBloc::count() const {
  const auto* s = std::get_if<OrderHistoryLoadedState>(&state());
  return s ? int(s->orders.size()) : 0;
}

bool OrderHistoryBloc::hasInvalidatedOrders() const {
  const auto* s = std::get_if<OrderHistoryLoadedState>(&state());
  return s && s->hasInvalidatedOrders;
}

void OrderHistoryBloc::refreshOrders() {
  const auto* s = std::get_if<OrderHistoryLoadedState>(&state());
  m_orders->setItems(s ? s->orders : QList<Order>{}, [](const Order& o) {
    // The values must stand in the order of the role names given in the constructor. The uploaded
    // role is derived: it is true once externalId has a value.
    return DiffingListModel::Row{
        o.id,
        {o.id, orders::orderIdLastGroup(o.id), o.date, o.totalPrice,
         o.changeAmount ? QVariant(*o.changeAmount) : QVariant(), o.isRefunded, o.invalidated,
         o.externalId.has_value(), o.clientId.value_or(QString()),
         o.externalId ? QVariant(*o.externalId) : QVariant()}};
  });
}

QCoro::Task<> OrderHistoryBloc::onStarted(order_history_event::StartedWatchingOrders, Emit) {
  const auto text = co_await m_storage->getSecureString(StorageKeys::sessionUserId);
  bool isNumber = false;
  const qint64 staffId = text ? text->toLongLong(&isNumber) : 0;
  // Covers a missing id as well as a malformed one: without text toLongLong does not run and
  // isNumber stays false.
  if (!isNumber) co_return;
  const auto staff = co_await m_staff->getStaffMember(staffId);
  // The bloc may have closed during the awaits; a subscription made now would come after close()
  // had done its cancelling.
  if (!staff || isClosed()) co_return;
  // A repeated startWatching replaces the old subscription, so lists are not delivered twice.
  m_subscription.cancel();
  m_subscription = m_repository->watchOrders(staffId, this, [this](const QList<Order>& orders) {
    add(order_history_event::OrdersListUpdated{orders});
  });
}

QCoro::Task<> OrderHistoryBloc::onListUpdated(order_history_event::OrdersListUpdated e,
                                              Emit emitter) {
  const bool invalidated =
      std::any_of(e.orders.cbegin(), e.orders.cend(), [](const Order& o) { return o.invalidated; });
  emitter(OrderHistoryLoadedState{e.orders, invalidated});
  co_return;
}

void OrderHistoryBloc::startWatching() { add(order_history_event::StartedWatchingOrders{}); }

}  // namespace kelvu

#include "moc_order_history_bloc.cpp"
