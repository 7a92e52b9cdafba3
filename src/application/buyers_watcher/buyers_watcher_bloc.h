#pragma once
// The open carts ("buyers") live from the database and which one is selected; adds and removes
// buyers. There is always at least one: an empty list creates "Initial Buyer". One instance
// lives for the application.

#include <QAbstractItemModel>
#include <QList>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/list_model/diffing_list_model.h"
#include "domain/buyers/i_buyers_local_repository.h"

namespace kelvu {

struct BuyersWatcherState {
  QList<Cart> buyers;
  // As it was when selected: a later delivery of the same row does not refresh it.
  std::optional<Cart> selectedBuyer;
  bool isLoading = false;
  bool isChanging = false;

  bool operator==(const BuyersWatcherState&) const = default;
  KELVU_VALUE_TEXT("BuyersWatcherState", buyers, selectedBuyer, isLoading, isChanging)
};

namespace buyers_watcher_event {
struct WatchBuyersList {
  bool operator==(const WatchBuyersList&) const = default;
  KELVU_VALUE_TEXT("BuyersWatcherEvent.watchBuyersList")
};
struct BuyersListUpdated {
  QList<Cart> buyers;
  bool operator==(const BuyersListUpdated&) const = default;
  KELVU_VALUE_TEXT("BuyersWatcherEvent.buyersListUpdated", buyers)
};
struct AddedNewBuyer {
  QString buyerName;
  bool operator==(const AddedNewBuyer&) const = default;
  KELVU_VALUE_TEXT("BuyersWatcherEvent.addedNewBuyer", buyerName)
};
struct RemovedBuyer {
  qint64 id = 0;
  bool operator==(const RemovedBuyer&) const = default;
  KELVU_VALUE_TEXT("BuyersWatcherEvent.removedBuyer", id)
};
struct SelectedBuyerChanged {
  Cart buyer;
  bool operator==(const SelectedBuyerChanged&) const = default;
  KELVU_VALUE_TEXT("BuyersWatcherEvent.selectedBuyerChanged", buyer)
};
}  // namespace buyers_watcher_event

using BuyersWatcherEvent =
    std::variant<buyers_watcher_event::WatchBuyersList, buyers_watcher_event::BuyersListUpdated,
                 buyers_watcher_event::AddedNewBuyer, buyers_watcher_event::RemovedBuyer,
                 buyers_watcher_event::SelectedBuyerChanged>;

extern template class Bloc<BuyersWatcherEvent, BuyersWatcherState>;
class BuyersWatcherBloc : public Bloc<BuyersWatcherEvent, BuyersWatcherState> {
  Q_OBJECT
  // Roles: id (the key), name, clientId, salesmanId (-1 for none), selected.
  Q_PROPERTY(QAbstractItemModel* buyers READ buyers CONSTANT)
  Q_PROPERTY(qint64 selectedBuyerId READ selectedBuyerId NOTIFY stateChanged)
  Q_PROPERTY(QString selectedBuyerName READ selectedBuyerName NOTIFY stateChanged)
  Q_PROPERTY(bool isChanging READ isChanging NOTIFY stateChanged)
  Q_PROPERTY(int buyerCount READ buyerCount NOTIFY stateChanged)

 public:
  static constexpr char kInitialBuyerName[] = "Initial Buyer";

  explicit BuyersWatcherBloc(std::shared_ptr<IBuyersLocalRepository> repository);
  ~BuyersWatcherBloc() override;

  // Ends the subscription, then stops the holder.
  void close() override;

  DiffingListModel* buyers() const { return m_buyers; }
  // -1 while none is selected.
  qint64 selectedBuyerId() const { return state().selectedBuyer ? state().selectedBuyer->id : -1; }
  QString selectedBuyerName() const {
    return state().selectedBuyer ? state().selectedBuyer->name : QString();
  }
  bool isChanging() const { return state().isChanging; }
  int buyerCount() const { return int(state().buyers.size()); }

  // For the screens; each sends its event.
  Q_INVOKABLE void watch();
  // A buyer named "Buyer N", N one more than the buyers listed.
  Q_INVOKABLE void addBuyer();
  Q_INVOKABLE void removeBuyer(qint64 id);
  Q_INVOKABLE void selectBuyer(qint64 id);

 private:
  QCoro::Task<> onWatch(buyers_watcher_event::WatchBuyersList e, Emit emitter);
  QCoro::Task<> onListUpdated(buyers_watcher_event::BuyersListUpdated e, Emit emitter);
  QCoro::Task<> onAdded(buyers_watcher_event::AddedNewBuyer e, Emit emitter);
  QCoro::Task<> onRemoved(buyers_watcher_event::RemovedBuyer e, Emit emitter);
  QCoro::Task<> onSelected(buyers_watcher_event::SelectedBuyerChanged e, Emit emitter);
  void refreshBuyers();

  std::shared_ptr<IBuyersLocalRepository> m_repository;
  db::Subscription m_subscription;
  // An empty list asked for the initial buyer and no list with a buyer came since: a second
  // empty delivery in that time must not create another.
  bool m_initialBuyerPending = false;
  DiffingListModel* m_buyers;
};

}  // namespace kelvu
