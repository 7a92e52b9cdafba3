/*
 * Gives tests a database in a temporary folder with blocking SQL helpers, plus builders for remote
 * entities with predictable default values. The SQL helpers go through AppDatabase::run() and wait
 * with await(), so an error thrown by a statement surfaces in the calling test.
 */
#include "support/catalogue_db.h"

#include "support/async.h"
#include "support/temp_app_database.h"

namespace kelvu::test {

TestDatabase::TestDatabase() {
  db = std::make_shared<AppDatabase>(testDatabaseOptions(dir.path()));
}

void TestDatabase::exec(const QString& sql, const QVariantList& params) {
  await(db->run([&](db::Connection& c) { c.execute(sql, params); }));
}

QList<db::SqlRow> TestDatabase::rows(const QString& sql, const QVariantList& params) {
  return await(db->run([&](db::Connection& c) { return c.select(sql, params); }));
}

// Gives the first column of the first row and ignores the rest; no rows gives an invalid QVariant.
QVariant TestDatabase::scalar(const QString& sql, const QVariantList& params) {
  const auto all = rows(sql, params);
  if (all.isEmpty()) return {};
  return all.first().isEmpty() ? QVariant() : all.first().first();
}

// Order and duplicates are kept, so a test can compare the sequence as well as the set.
QList<qint64> idsOf(const QList<ProductWithPrice>& products) {
  QList<qint64> out;
  for (const auto& p : products) out << p.id;
  return out;
}

QList<qint64> idsOf(const QList<Product>& products) {
  QList<qint64> out;
  for (const auto& p : products) out << p.id;
  return out;
}

RemoteCategoryEntity remoteCategory(qint64 id, QString name, bool status) {
  if (name.isEmpty()) name = QStringLiteral("Category %1").arg(id);
  return {id, name, status, QStringLiteral("cat%1.png").arg(id)};
}

RemoteProductEntity remoteProduct(qint64 id, QString name, std::optional<qint64> categoryId) {
  RemoteProductEntity p;
  p.id = id;
  p.name = name.isEmpty() ? QStringLiteral("Product %1").arg(id) : name;
  p.price = 100.0;
  p.inStock = 10.0;
  p.status = true;
  // The id is padded to six digits: 42 gives BC000042, while a longer id such as 1234567 is kept
  // whole.
  p.barCode = QStringLiteral("BC%1").arg(id, 6, 10, QLatin1Char('0'));
  if (categoryId) p.category = remoteCategory(*categoryId);
  return p;
}

RemoteProductPriceTypeEntity remotePrice(qint64 entryId, qint64 priceTypeId,
                                         std::optional<double> price, QString typeName) {
  if (typeName.isEmpty()) typeName = QStringLiteral("Type %1").arg(priceTypeId);
  return {entryId, {priceTypeId, typeName, false}, price};
}

}  // namespace kelvu::test
