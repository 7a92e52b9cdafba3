/*
 * Follows one category's products in the repository and turns each delivered list into state, then
 * into model rows. A start event marks the state as loading and opens a subscription; its callback
 * hands every list back as an event for onUpdated to put into the state. The stateChanged handler
 * set up in the constructor carries the list on to m_rows.
 */
#include "application/products_watcher/products_watcher_bloc.h"

#include "application/products_watcher/product_rows.h"
#include "core/logging.h"

namespace kelvu {

template class Bloc<ProductsWatcherEvent, ProductsWatcherState>;

namespace {
const QString kProductsWatcherBlocSource = QStringLiteral("ProductsWatcherBloc");
}

ProductsWatcherBloc::ProductsWatcherBloc(std::shared_ptr<IProductsLocalRepository> products)
    : Bloc(ProductsWatcherState{}),
      m_products(std::move(products)),
      m_rows(new DiffingListModel(productRoleNames(), this)) {
  using namespace products_watcher_event;
  on<StartedListeningProducts>(&ProductsWatcherBloc::onStarted);
  on<ProductListUpdated>(&ProductsWatcherBloc::onUpdated);
  // A change of isLoading notifies too. isSharedWith compares the buffers, not the items, so such
  // a change leaves the rows alone at no cost. m_shown keeps a reference to the buffer, so no
  // later list can reuse its address.
  connect(this, &BlocBase::stateChanged, this, [this] {
    if (state().products.isSharedWith(m_shown)) return;
    m_shown = state().products;
    m_rows->setItems(m_shown, productRow);
  });
}

void ProductsWatcherBloc::close() {
  m_subscription.cancel();
  Bloc::close();
}

QCoro::Task<> ProductsWatcherBloc::onStarted(products_watcher_event::StartedListeningProducts e,
                                             Emit emitter) {
  devLog(QStringLiteral("selected category id: %1, price type id: %2")
             .arg(e.categoryId)
             .arg(e.priceTypeId ? QString::number(*e.priceTypeId) : QStringLiteral("null")),
         kProductsWatcherBlocSource);
  auto s = emitter.state();
  s.isLoading = true;
  s.categoryId = e.categoryId;
  s.priceTypeId = e.priceTypeId;
  emitter(s);
  // Lists of the replaced subscription already on their way are told apart by its number.
  m_subscription.cancel();
  // The first start gets 1, the next 2: a list still carrying 1 then fails the check in onUpdated.
  // The callbacks capture the number by value, as m_current moves on.
  const int subscription = ++m_current;
  m_subscription = m_products->watchProductsWithPriceByCategoryId(
      e.categoryId, e.priceTypeId, this,
      [this, subscription](const QList<ProductWithPrice>& products) {
        add(products_watcher_event::ProductListUpdated{products, subscription});
      },
      [this, subscription](const LocalFailureException& error) {
        devLogError(QStringLiteral("product list failed: ") + error.message(),
                    kProductsWatcherBlocSource);
        if (subscription != m_current) return;
        // This callback runs after onStarted has returned, so it uses emitState instead of the
        // handler's emitter. The products shown last stay.
        auto now = state();
        now.isLoading = false;
        emitState(now);
      });
  co_return;
}

QCoro::Task<> ProductsWatcherBloc::onUpdated(products_watcher_event::ProductListUpdated e,
                                             Emit emitter) {
  if (e.subscription != m_current) co_return;
  auto s = emitter.state();
  s.products = std::move(e.products);
  s.isLoading = false;
  emitter(s);
}

}  // namespace kelvu

#include "moc_products_watcher_bloc.cpp"
