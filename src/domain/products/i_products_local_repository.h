#pragma once
// The local catalogue: what the sales logic, the product settings and the synchronisation read
// and write. Errors of the database reach the caller unchanged (LocalFailureException); a
// watch hands them to its error callback.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

#include "domain/payment_methods/payment_method.h"
#include "domain/products/product_with_price.h"
#include "domain/products/remote_catalogue.h"
#include "infrastructure/datasources/database.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

// Set once a search is no longer wanted, because a newer one started: a search that has not
// run yet is skipped and one that runs stops; either answers an empty list.
using SearchSuperseded = std::shared_ptr<const std::atomic<bool>>;

// Where a page of search results ends: the order key of its last product.
struct ProductSearchKey {
  bool isPinned = false;
  QString name;
  qint64 id = 0;
  static ProductSearchKey of(const ProductWithPrice& p) { return {p.isPinned, p.name, p.id}; }
  bool operator==(const ProductSearchKey&) const = default;
};

template <typename T>
using OnWatchData = std::function<void(const T&)>;
using OnWatchError = std::function<void(const LocalFailureException&)>;

class IProductsLocalRepository {
 public:
  virtual ~IProductsLocalRepository() = default;

  // Product settings: pages of 50 over every stored product, pinned first.
  virtual QCoro::Task<QList<Product>> getPaginatedProducts(int limit, int offset) = 0;
  virtual QCoro::Task<int> getTotalProductsCount() = 0;
  virtual QCoro::Task<QList<Product>> searchPaginatedProducts(int limit, int offset,
                                                              QString text) = 0;
  virtual QCoro::Task<int> searchProductsCount(QString text) = 0;

  // Scanner look-ups: any status and stock; the caller decides what a disabled product means.
  // Raises when the code is ambiguous.
  virtual QCoro::Task<std::optional<ProductWithPrice>> getProductWithBarcodeId(
      QString code, std::optional<qint64> priceTypeId) = 0;
  virtual QCoro::Task<std::optional<ProductWithPrice>> getProduct(std::optional<qint64> priceTypeId,
                                                                  qint64 productId) = 0;

  // Sales: sellable products only, pinned first, then by name (and id among equal names).
  virtual QCoro::Task<QList<ProductWithPrice>> searchProductsWithPrice(
      std::optional<qint64> priceTypeId, QString text, SearchSuperseded superseded = {}) = 0;
  // At most `limit` of the same results, those that come after `after` (from the start when
  // none): a grid reads what it shows and asks for more as it scrolls. The default reads every
  // result and cuts the page out; the database reads only the page.
  virtual QCoro::Task<QList<ProductWithPrice>> searchProductsWithPricePage(
      std::optional<qint64> priceTypeId, QString text, std::optional<ProductSearchKey> after,
      int limit, SearchSuperseded superseded = {});
  // categoryId -1: the products without a category.
  virtual db::Subscription watchProductsWithPriceByCategoryId(
      qint64 categoryId, std::optional<qint64> priceTypeId, QObject* receiver,
      OnWatchData<QList<ProductWithPrice>> onData, OnWatchError onError = {}) = 0;
  virtual db::Subscription watchCategoriesWithProductCount(
      QObject* receiver, OnWatchData<QList<CategoryWithProductCount>> onData,
      OnWatchError onError = {}) = 0;

  // Writers of the synchronisation.
  virtual QCoro::Task<> updateAllProducts(QList<RemoteProductEntity> products) = 0;
  // `products` is the complete list: every other stored product is deleted.
  virtual QCoro::Task<> syncOrgProducts(QList<RemoteProductEntity> products) = 0;
  virtual QCoro::Task<> updateAllCategories(QList<RemoteCategoryEntity> categories) = 0;
  // `priceTypes` is the complete list: every other stored price type is deleted.
  virtual QCoro::Task<> syncOrgPriceTypes(QList<RemoteOrgPriceTypeEntity> priceTypes) = 0;
  virtual QCoro::Task<> addAllOrgPriceTypes(QList<OrgPriceTypesCompanion> priceTypes) = 0;
  virtual QCoro::Task<> addAllPaymentMethods(QList<RemotePaymentMethodsEntity> methods,
                                             qint64 organizationId) = 0;
};

inline QCoro::Task<QList<ProductWithPrice>> IProductsLocalRepository::searchProductsWithPricePage(
    std::optional<qint64> priceTypeId, QString text, std::optional<ProductSearchKey> after,
    int limit, SearchSuperseded superseded) {
  const auto all = co_await searchProductsWithPrice(priceTypeId, text, superseded);
  qsizetype from = 0;
  if (after) {
    from = all.size();
    for (qsizetype i = 0; i < all.size(); ++i) {
      if (all[i].id == after->id) {
        from = i + 1;
        break;
      }
    }
  }
  co_return all.mid(from, limit);
}

}  // namespace kelvu
