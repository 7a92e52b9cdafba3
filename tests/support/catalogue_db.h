#pragma once
// A fresh encrypted application database in a temporary folder, with small builders for the
// server's catalogue shapes, for the tests and benchmarks of the catalogue and its neighbours.

#include <QTemporaryDir>
#include <memory>

#include "domain/products/product_with_price.h"
#include "domain/products/remote_catalogue.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu::test {

struct TestDatabase {
  TestDatabase();
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db;

  // Runs SQL on the database's connection and waits for it.
  void exec(const QString& sql, const QVariantList& params = {});
  QList<db::SqlRow> rows(const QString& sql, const QVariantList& params = {});
  // The first column of the first row.
  QVariant scalar(const QString& sql, const QVariantList& params = {});
};

// The ids of a product list, in its order.
QList<qint64> idsOf(const QList<ProductWithPrice>& products);
QList<qint64> idsOf(const QList<Product>& products);

RemoteCategoryEntity remoteCategory(qint64 id, QString name = {}, bool status = true);

// An active product with stock 10 and price 100.0 unless the fields are changed afterwards.
RemoteProductEntity remoteProduct(qint64 id, QString name = {},
                                  std::optional<qint64> categoryId = std::nullopt);

RemoteProductPriceTypeEntity remotePrice(qint64 entryId, qint64 priceTypeId,
                                         std::optional<double> price, QString typeName = {});

}  // namespace kelvu::test
