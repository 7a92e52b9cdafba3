#pragma once
// The product tiles of one category, priced under the selected price type and followed in the
// database while the products page is open. A new start (another price type) replaces the
// subscription: nothing the replaced one delivers reaches the state any more.

#include <QList>
#include <memory>
#include <optional>
#include <variant>

#include <QAbstractItemModel>

#include "core/bloc.h"
#include "core/list_model/diffing_list_model.h"
#include "core/value_text.h"
#include "domain/products/i_products_local_repository.h"

namespace kelvu {

struct ProductsWatcherState {
  QList<ProductWithPrice> products;
  // From a start until the first list of its subscription arrives.
  bool isLoading = false;
  std::optional<qint64> categoryId;
  std::optional<qint64> priceTypeId;

  bool operator==(const ProductsWatcherState&) const = default;
  KELVU_VALUE_TEXT("ProductsWatcherState", products, isLoading, categoryId, priceTypeId)
};

namespace products_watcher_event {
struct StartedListeningProducts {
  qint64 categoryId = 0;  // -1: the products without a category
  std::optional<qint64> priceTypeId;
  bool operator==(const StartedListeningProducts&) const = default;
  KELVU_VALUE_TEXT("ProductsWatcherEvent.startedListeningProducts", categoryId, priceTypeId)
};
struct ProductListUpdated {
  QList<ProductWithPrice> products;
  // Which subscription delivered the list; only the current one's lists count.
  int subscription = 0;
  bool operator==(const ProductListUpdated&) const = default;
  KELVU_VALUE_TEXT("ProductsWatcherEvent.productsListUpdated", products)
};
}  // namespace products_watcher_event
using ProductsWatcherEvent = std::variant<products_watcher_event::StartedListeningProducts,
                                          products_watcher_event::ProductListUpdated>;

extern template class Bloc<ProductsWatcherEvent, ProductsWatcherState>;
class ProductsWatcherBloc : public Bloc<ProductsWatcherEvent, ProductsWatcherState> {
  Q_OBJECT
  // Roles: productId (the key), name, description, image, barCode, categoryId, defaultPrice,
  // effectivePrice, isCustomPrice, inStock, measurement, isPinned.
  Q_PROPERTY(QAbstractItemModel* products READ products CONSTANT)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
 public:
  explicit ProductsWatcherBloc(std::shared_ptr<IProductsLocalRepository> products);
  void close() override;

  DiffingListModel* products() const { return m_rows; }
  bool isLoading() const { return state().isLoading; }

  // A price type id of -1 means the products' own prices.
  Q_INVOKABLE void startListening(qint64 categoryId, qint64 priceTypeId = -1) {
    add(products_watcher_event::StartedListeningProducts{
        categoryId, priceTypeId == -1 ? std::nullopt : std::optional<qint64>(priceTypeId)});
  }

 private:
  QCoro::Task<> onStarted(products_watcher_event::StartedListeningProducts e, Emit emitter);
  QCoro::Task<> onUpdated(products_watcher_event::ProductListUpdated e, Emit emitter);

  std::shared_ptr<IProductsLocalRepository> m_products;
  db::Subscription m_subscription;
  int m_current = 0;
  DiffingListModel* m_rows;
  QList<ProductWithPrice> m_shown;
};

}  // namespace kelvu
