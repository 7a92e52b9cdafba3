/*
 * Keeps the list of buyers and the selection in step with the repository. watch() has to come
 * first: it opens the subscription, whose deliveries return as BuyersListUpdated events and
 * replace the list. Adding and removing write to the repository, read the buyers again and choose
 * the next selection, with isChanging set meanwhile. onListUpdated and onAdded share
 * m_initialBuyerPending, which guards the creation of the first buyer. Each change of state,
 * whatever its source, also refreshes the list model.
 */
#include "application/buyers_watcher/buyers_watcher_bloc.h"

#include "generated/messages.h"

namespace kelvu {

template class Bloc<BuyersWatcherEvent, BuyersWatcherState>;

namespace {

// A failed add or removal leaves nothing under way.
void endChange(const BuyersWatcherBloc::Emit& emitter) {
  emitter.update([](BuyersWatcherState& s) { s.isChanging = false; });
}

qsizetype positionOf(const QList<Cart>& buyers, qint64 id) {
  for (qsizetype i = 0; i < buyers.size(); ++i)
    if (buyers[i].id == id) return i;
  return -1;
}

bool containsBuyer(const QList<Cart>& buyers, qint64 id) { return positionOf(buyers, id) >= 0; }

}  // namespace

// The role names and the values that refreshBuyers puts into a row are matched by position, so
// both lists must change together. The model is a child of this object, which deletes it.
BuyersWatcherBloc::BuyersWatcherBloc(std::shared_ptr<IBuyersLocalRepository> repository)
    : Bloc(BuyersWatcherState{}),
      m_repository(std::move(repository)),
      m_buyers(new DiffingListModel({"id", "name", "clientId", "salesmanId", "selected"}, this)) {
  on<buyers_watcher_event::WatchBuyersList>(&BuyersWatcherBloc::onWatch);
  on<buyers_watcher_event::BuyersListUpdated>(&BuyersWatcherBloc::onListUpdated);
  on<buyers_watcher_event::AddedNewBuyer>(&BuyersWatcherBloc::onAdded);
  on<buyers_watcher_event::RemovedBuyer>(&BuyersWatcherBloc::onRemoved);
  on<buyers_watcher_event::SelectedBuyerChanged>(&BuyersWatcherBloc::onSelected);
  connect(this, &BlocBase::stateChanged, this, &BuyersWatcherBloc::refreshBuyers);
}

// The subscription's callback holds a bare `this`, so it has to be cancelled before the members
// go. The qualified call says which close() runs, as virtual dispatch reaches no further than this
// class in a destructor.
BuyersWatcherBloc::~BuyersWatcherBloc() { BuyersWatcherBloc::close(); }

void BuyersWatcherBloc::close() {
  m_subscription.cancel();
  Bloc::close();
}

// The selection is part of the row values, so moving it changes two rows even though the list of
// carts stays the same.
void BuyersWatcherBloc::refreshBuyers() {
  const qint64 selected = selectedBuyerId();
  m_buyers->setItems(state().buyers, [&](const Cart& cart) {
    return DiffingListModel::Row{cart.id,
                                 {cart.id, cart.name, cart.clientId.value_or(QString()),
                                  cart.salesmanId.value_or(-1), cart.id == selected}};
  });
}

QCoro::Task<> BuyersWatcherBloc::onWatch(buyers_watcher_event::WatchBuyersList, Emit emitter) {
  emitter(BuyersWatcherState{});
  m_subscription.cancel();
  // A flag left over from an earlier watch would keep an empty first delivery from creating the
  // initial buyer.
  m_initialBuyerPending = false;
  // The callback just queues an event; the state is changed by the handler, which has an emitter
  // for it.
  m_subscription = m_repository->watchBuyers(this, [this](const QList<Cart>& buyers) {
    add(buyers_watcher_event::BuyersListUpdated{buyers});
  });
  co_return;
}

QCoro::Task<> BuyersWatcherBloc::onListUpdated(buyers_watcher_event::BuyersListUpdated e,
                                               Emit emitter) {
  // An empty delivery leaves the listed buyers and the selection as they are until a list with a
  // buyer arrives.
  if (e.buyers.isEmpty()) {
    if (!m_initialBuyerPending) {
      m_initialBuyerPending = true;
      add(buyers_watcher_event::AddedNewBuyer{QString::fromLatin1(kInitialBuyerName)});
    }
    co_return;
  }
  const bool endsInitialBuyer = m_initialBuyerPending;
  m_initialBuyerPending = false;
  emitter.update([&](BuyersWatcherState& s) {
    // A selected buyer whose cart is gone (sold: the order's transaction ends its cart) gives
    // way to the buyer at its position, or the last one.
    if (s.selectedBuyer && !containsBuyer(e.buyers, s.selectedBuyer->id)) {
      // Looks in the old list, so it must run before s.buyers is replaced below. With 1, 2, 3
      // listed and 2 selected, a new list 1, 3 selects 3 at position 1; had 3 been selected and
      // gone, position 2 would be past the end of 1, 2 and the last one, 2, is taken.
      const qsizetype position = positionOf(s.buyers, s.selectedBuyer->id);
      s.selectedBuyer = position >= 0 && position < e.buyers.size() ? e.buyers[position]
                                                                     : e.buyers.last();
    }
    s.buyers = e.buyers;
    if (!s.selectedBuyer) s.selectedBuyer = e.buyers.first();
    // The add of the initial buyer emits nothing once it is stored; its list ends the change.
    if (endsInitialBuyer) s.isChanging = false;
  });
}

QCoro::Task<> BuyersWatcherBloc::onAdded(buyers_watcher_event::AddedNewBuyer e, Emit emitter) {
  emitter.update([](BuyersWatcherState& s) { s.isChanging = true; });
  QList<Cart> buyers;
  try {
    co_await m_repository->addNewBuyer(e.buyerName);
    buyers = co_await m_repository->getBuyers(false);
  } catch (...) {
    // Lets the next empty delivery ask for the initial buyer again, which the flag would otherwise
    // prevent after this failure.
    m_initialBuyerPending = false;
    endChange(emitter);
    throw;
  }
  // While the state lists no buyer, the list and the selection are left to onListUpdated.
  if (emitter.state().buyers.isEmpty() || buyers.isEmpty()) co_return;
  emitter.update([&](BuyersWatcherState& s) {
    s.buyers = buyers;
    // Takes the new buyer to be the last one, which relies on the order getBuyers returns.
    s.selectedBuyer = buyers.last();
    s.isChanging = false;
  });
}

QCoro::Task<> BuyersWatcherBloc::onRemoved(buyers_watcher_event::RemovedBuyer e, Emit emitter) {
  devLog(QStringLiteral("_RemovedBuyer called"), QStringLiteral("BuyersWatcherBloc"));
  emitter.update([](BuyersWatcherState& s) { s.isChanging = true; });
  // The position is taken before the first co_await, because a delivery during the removal can
  // already replace the list without this buyer.
  qsizetype position = -1;
  const auto& before = emitter.state().buyers;
  for (qsizetype i = 0; i < before.size(); ++i)
    if (before[i].id == e.id) position = i;
  QList<Cart> left;
  try {
    co_await m_repository->removeBuyer(e.id);
    left = co_await m_repository->getBuyers(true);
  } catch (...) {
    endChange(emitter);
    throw;
  }
  // Nobody is left to select. Once the empty list is delivered, onListUpdated asks for an initial
  // buyer, and that addition ends the change.
  if (left.isEmpty()) co_return;
  // Another buyer selected meanwhile (or already moved on from a cart that went with its
  // sale) stays selected.
  const auto& current = emitter.state().selectedBuyer;
  // Copied, since `current` refers into the state that the update below changes. An id that was
  // not listed has position -1 and leads to the last buyer, unless the current selection stays.
  const Cart next = current && current->id != e.id && containsBuyer(left, current->id) ? *current
                    : position >= 0 && position < left.size()                          ? left[position]
                                                                                       : left.last();
  emitter.update([&](BuyersWatcherState& s) {
    s.selectedBuyer = next;
    s.isChanging = false;
  });
}

QCoro::Task<> BuyersWatcherBloc::onSelected(buyers_watcher_event::SelectedBuyerChanged e,
                                            Emit emitter) {
  emitter.update([&](BuyersWatcherState& s) { s.selectedBuyer = e.buyer; });
  co_return;
}

void BuyersWatcherBloc::watch() { add(buyers_watcher_event::WatchBuyersList{}); }

// The number follows the count, so a name can come up again after a removal; rows are told apart
// by id.
void BuyersWatcherBloc::addBuyer() {
  add(buyers_watcher_event::AddedNewBuyer{S().buyer(int(state().buyers.size()) + 1)});
}

void BuyersWatcherBloc::removeBuyer(qint64 id) { add(buyers_watcher_event::RemovedBuyer{id}); }

// An id that is not listed sends nothing.
void BuyersWatcherBloc::selectBuyer(qint64 id) {
  for (const auto& cart : state().buyers)
    if (cart.id == id) return add(buyers_watcher_event::SelectedBuyerChanged{cart});
}

}  // namespace kelvu

#include "moc_buyers_watcher_bloc.cpp"
