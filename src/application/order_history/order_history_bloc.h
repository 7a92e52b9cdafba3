#pragma once
// The signed-in cashier's recent orders, live from the database: those not yet uploaded and
// those of the last 24 hours, newest first, without the hidden ones; and whether the server
// refused any of them.

#include <QAbstractItemModel>
#include <QList>
#include <memory>
#include <variant>

#include "core/bloc.h"
#include "core/list_model/diffing_list_model.h"
#include "core/storage/storage_helper.h"
#include "domain/orders/i_orders_local_repository.h"
#include "domain/staff/i_staff_local_repository.h"

namespace kelvu {

namespace order_history_event {
struct StartedWatchingOrders {
  bool operator==(const StartedWatchingOrders&) const = default;
  KELVU_VALUE_TEXT("OrderHistoryEvent.startedWatchingOrders")
};
struct OrdersListUpdated {
  QList<Order> orders;
  bool operator==(const OrdersListUpdated&) const = default;
  KELVU_VALUE_TEXT("OrderHistoryEvent.ordersListUpdated", orders)
};
}  // namespace order_history_event

using OrderHistoryEvent = std::variant<order_history_event::StartedWatchingOrders,
                                       order_history_event::OrdersListUpdated>;

struct OrderHistoryInitialState {
  bool operator==(const OrderHistoryInitialState&) const = default;
  KELVU_VALUE_TEXT("OrderHistoryState.initial")
};
struct OrderHistoryLoadedState {
  QList<Order> orders;
  bool hasInvalidatedOrders = false;
  bool operator==(const OrderHistoryLoadedState&) const = default;
  KELVU_VALUE_TEXT("OrderHistoryState.loaded", orders, hasInvalidatedOrders)
};
using OrderHistoryState = std::variant<OrderHistoryInitialState, OrderHistoryLoadedState>;

extern template class Bloc<OrderHistoryEvent, OrderHistoryState>;
class OrderHistoryBloc : public Bloc<OrderHistoryEvent, OrderHistoryState> {
  Q_OBJECT
  // Roles: id (the key), number (after "#"), date, totalPrice, changeAmount, isRefunded,
  // invalidated, uploaded, clientId, externalId (null before the upload).
  Q_PROPERTY(QAbstractItemModel* orders READ orders CONSTANT)
  Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
  Q_PROPERTY(int count READ count NOTIFY stateChanged)
  Q_PROPERTY(bool hasInvalidatedOrders READ hasInvalidatedOrders NOTIFY stateChanged)

 public:
  OrderHistoryBloc(std::shared_ptr<IOrdersLocalRepository> orders,
                   std::shared_ptr<StorageHelper> storage,
                   std::shared_ptr<IStaffLocalRepository> staff);
  ~OrderHistoryBloc() override;

  // Ends the subscription, then stops the holder.
  void close() override;

  DiffingListModel* orders() const { return m_orders; }
  bool loaded() const { return std::holds_alternative<OrderHistoryLoadedState>(state()); }
  int count() const;
  bool hasInvalidatedOrders() const;

  Q_INVOKABLE void startWatching();

 private:
  QCoro::Task<> onStarted(order_history_event::StartedWatchingOrders, Emit emitter);
  QCoro::Task<> onListUpdated(order_history_event::OrdersListUpdated e, Emit emitter);
  void refreshOrders();

  std::shared_ptr<IOrdersLocalRepository> m_repository;
  std::shared_ptr<StorageHelper> m_storage;
  std::shared_ptr<IStaffLocalRepository> m_staff;
  db::Subscription m_subscription;
  DiffingListModel* m_orders;
};

}  // namespace kelvu
