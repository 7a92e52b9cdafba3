#pragma once
// The local catalogue over ProductsDao. The writers, the sales search and the category list
// first wait until the database is open and migrated, since the synchronisation and the first
// screens may call them during start-up.

#include <memory>

#include "domain/products/i_products_local_repository.h"
#include "infrastructure/datasources/app_database.h"
#include "infrastructure/products/products_dao.h"

namespace kelvu {

class ProductsRepository : public IProductsLocalRepository {
 public:
  ProductsRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<ProductsDao> dao)
      : m_db(std::move(db)), m_dao(std::move(dao)) {}

  QCoro::Task<QList<Product>> getPaginatedProducts(int limit, int offset) override;
  QCoro::Task<int> getTotalProductsCount() override;
  QCoro::Task<QList<Product>> searchPaginatedProducts(int limit, int offset, QString text) override;
  QCoro::Task<int> searchProductsCount(QString text) override;
  QCoro::Task<std::optional<ProductWithPrice>> getProductWithBarcodeId(
      QString code, std::optional<qint64> priceTypeId) override;
  QCoro::Task<std::optional<ProductWithPrice>> getProduct(std::optional<qint64> priceTypeId,
                                                          qint64 productId) override;
  QCoro::Task<QList<ProductWithPrice>> searchProductsWithPrice(
      std::optional<qint64> priceTypeId, QString text, SearchSuperseded superseded = {}) override;
  QCoro::Task<QList<ProductWithPrice>> searchProductsWithPricePage(
      std::optional<qint64> priceTypeId, QString text, std::optional<ProductSearchKey> after,
      int limit, SearchSuperseded superseded = {}) override;
  db::Subscription watchProductsWithPriceByCategoryId(qint64 categoryId,
                                                      std::optional<qint64> priceTypeId,
                                                      QObject* receiver,
                                                      OnWatchData<QList<ProductWithPrice>> onData,
                                                      OnWatchError onError = {}) override;
  db::Subscription watchCategoriesWithProductCount(
      QObject* receiver, OnWatchData<QList<CategoryWithProductCount>> onData,
      OnWatchError onError = {}) override;
  QCoro::Task<> updateAllProducts(QList<RemoteProductEntity> products) override;
  QCoro::Task<> syncOrgProducts(QList<RemoteProductEntity> products) override;
  QCoro::Task<> updateAllCategories(QList<RemoteCategoryEntity> categories) override;
  QCoro::Task<> syncOrgPriceTypes(QList<RemoteOrgPriceTypeEntity> priceTypes) override;
  QCoro::Task<> addAllOrgPriceTypes(QList<OrgPriceTypesCompanion> priceTypes) override;
  QCoro::Task<> addAllPaymentMethods(QList<RemotePaymentMethodsEntity> methods,
                                     qint64 organizationId) override;

 private:
  // Waits for the database, then, once per repository, makes sure the catalogue's indices
  // exist: a file written by an older version has the catalogue but not the indices.
  QCoro::Task<> ready();

  std::shared_ptr<AppDatabase> m_db;
  std::shared_ptr<ProductsDao> m_dao;
  bool m_indicesChecked = false;
};

}  // namespace kelvu
