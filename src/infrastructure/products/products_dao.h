#pragma once
// Reads and writes of the catalogue tables: products, categories, price types and their
// price entries, and the organisation's payment methods.
//
// Sellable means active and in stock: the sales search, the category grid and the category
// counts show only such products; the settings list and the scanner look-ups show any.
// Product lists put pinned products first. A price type id of -1, or none, means the
// products' own prices.
//
// Every value from the server or the user is bound as a parameter. Searches find the text as a
// literal fragment ("%" and "_" are no wildcards) with letter case ignored in every script;
// fragments of three or more characters are looked up in the search index
// (catalogue_indices.h).

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "domain/payment_methods/payment_method.h"
#include "domain/products/i_products_local_repository.h"
#include "domain/products/product_with_price.h"
#include "domain/products/remote_catalogue.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

// The settings store key of the picture shown for the products without a category.
inline constexpr char kPlaceholderImageUrlKey[] = "placeholderImageUrl";
// Unless the settings name another, the picture of a product or category without one comes with
// the program: a till offline, or one whose network has no name service, shows it all the same.
inline constexpr char kDefaultPlaceholderImageUrl[] = "qrc:/assets/images/placeholder-image.svg";

class ProductsDao {
 public:
  static constexpr int kPageSize = 50;

  explicit ProductsDao(
      std::shared_ptr<AppDatabase> db,
      QString placeholderImageUrl = QString::fromLatin1(kDefaultPlaceholderImageUrl));

  // Reads.
  QCoro::Task<QList<Product>> getPaginatedProducts(int offset);
  QCoro::Task<int> getTotalProductsCount();
  QCoro::Task<QList<Product>> searchPaginatedProducts(int offset, QString text);
  QCoro::Task<int> searchProductsCount(QString text);
  // The product whose bar code equals the trimmed code, else the one whose bar code contains
  // it; none for a blank code. Raises LocalFailureException when the deciding step finds more
  // than one product.
  QCoro::Task<std::optional<ProductWithPrice>> getProductWithBarcodeId(
      QString code, std::optional<qint64> priceTypeId);
  QCoro::Task<std::optional<ProductWithPrice>> getProductById(qint64 id,
                                                              std::optional<qint64> priceTypeId);
  QCoro::Task<QList<ProductWithPrice>> searchProductsWithPrice(std::optional<qint64> priceTypeId,
                                                               QString text,
                                                               SearchSuperseded superseded = {});
  // At most `limit` (all when negative) of the results above that come after `after`.
  QCoro::Task<QList<ProductWithPrice>> searchProductsWithPricePage(
      std::optional<qint64> priceTypeId, QString text, std::optional<ProductSearchKey> after,
      int limit, SearchSuperseded superseded = {});
  db::Subscription watchProductsWithPriceByCategoryId(qint64 categoryId,
                                                      std::optional<qint64> priceTypeId,
                                                      QObject* receiver,
                                                      OnWatchData<QList<ProductWithPrice>> onData,
                                                      OnWatchError onError = {});
  // Active categories with at least one sellable product, by name, then "Others" (id -1) for
  // the sellable products without a category.
  db::Subscription watchCategoriesWithProductCount(
      QObject* receiver, OnWatchData<QList<CategoryWithProductCount>> onData,
      OnWatchError onError = {});
  QCoro::Task<QList<OrgPriceType>> getAllAvailableOrgPriceTypes();
  QCoro::Task<QList<OrgPriceType>> getAllOrgPriceTypes();

  // Writers; each is one transaction, announced to the watches once it has committed.
  // Upserts the kept products and deletes those marked deleted, renews their price entries,
  // and trims every cart to the stock that is left.
  QCoro::Task<> updateAllProductsUltraEfficient(QList<RemoteProductEntity> products);
  // The same for the complete list, then deletes every stored product not in it.
  QCoro::Task<> syncOrgProducts(QList<RemoteProductEntity> products);
  QCoro::Task<> syncOrgPriceTypes(QList<RemoteOrgPriceTypeEntity> priceTypes);
  QCoro::Task<> updateAllCategoriesEfficiently(QList<RemoteCategoryEntity> categories);
  QCoro::Task<> addAllOrgPriceTypes(QList<OrgPriceTypesCompanion> priceTypes);
  QCoro::Task<> insertAllPaymentMethodsBatch(QList<RemotePaymentMethodsEntity> methods,
                                             qint64 organizationId);

  // Creates, when missing, the indices that the catalogue's reads and cascading deletes need.
  // The writers call it; a file that the schema recreated gets them back on the next write.
  static void ensureIndices(db::Connection& c);
  // Builds the search index that a bulk write left out, after the calls already sent.
  static void buildSearchIndexLater(std::shared_ptr<AppDatabase> db);

  // "%text%" with the LIKE wildcards and the escape character of the text escaped.
  static QString containsPattern(const QString& text);

 private:
  std::shared_ptr<AppDatabase> m_db;
  QString m_placeholderImageUrl;
};

}  // namespace kelvu
