#pragma once
// The server's catalogue as the synchronisation hands it to the catalogue writers. Every value
// the server leaves out arrives as 0, an empty text, false or an empty list; only a product's
// category and a price entry's price stay null.

#include <QList>
#include <QString>
#include <optional>

#include "core/value_text.h"
#include "infrastructure/datasources/tables/table_support.h"

namespace kelvu {

struct RemoteOrgPriceTypeEntity {
  qint64 id = 0;
  QString name;
  bool status = false;

  bool operator==(const RemoteOrgPriceTypeEntity&) const = default;
  KELVU_VALUE_TEXT("RemoteOrgPriceTypeEntity", id, name, status)
};

struct RemoteProductPriceTypeEntity {
  qint64 id = 0;
  // A price entry without a price type carries id 0, an empty name and status false.
  RemoteOrgPriceTypeEntity orgPriceType;
  // Null: the product's own price applies under this price type.
  std::optional<double> price;

  bool operator==(const RemoteProductPriceTypeEntity&) const = default;
  KELVU_VALUE_TEXT("RemoteProductPriceTypeEntity", id, orgPriceType, price)
};

struct RemoteCategoryEntity {
  qint64 id = 0;
  QString name;
  bool status = false;
  QString mainImage;

  bool operator==(const RemoteCategoryEntity&) const = default;
  KELVU_VALUE_TEXT("RemoteCategoryEntity", id, name, status, mainImage)
};

struct RemoteProductEntity {
  qint64 id = 0;
  QString name;
  QString description;
  std::optional<RemoteCategoryEntity> category;
  double price = 0.0;
  double inStock = 0.0;
  qint64 measurement = 0;
  QString barCode;
  QString mainImage;
  bool isPinned = false;
  // A product whose status the server omits is inactive and never offered for sale.
  bool status = false;
  // The server removed it; the writer deletes it.
  bool isDeleted = false;
  QList<RemoteProductPriceTypeEntity> priceTypes;

  bool operator==(const RemoteProductEntity&) const = default;
  KELVU_VALUE_TEXT("RemoteProductEntity", id, name, description, category, price, inStock,
                   measurement, barCode, mainImage, isPinned, status, isDeleted, priceTypes)
};

// One page of the server's product list.
struct RemoteProductsEntity {
  qint64 count = 0;
  QString next;
  QString previous;
  QList<RemoteProductEntity> results;

  bool operator==(const RemoteProductsEntity&) const = default;
  KELVU_VALUE_TEXT("RemoteProductsEntity", count, next, previous, results)
};

// One page of the server's category list.
struct RemoteCategoriesEntity {
  qint64 count = 0;
  QString next;
  QString previous;
  QList<RemoteCategoryEntity> results;

  bool operator==(const RemoteCategoriesEntity&) const = default;
  KELVU_VALUE_TEXT("RemoteCategoriesEntity", count, next, previous, results)
};

inline size_t qHash(const RemoteOrgPriceTypeEntity& v, size_t seed = 0) {
  return qHashMulti(seed, QStringLiteral("RemoteOrgPriceTypeEntity"), v.id, v.name, v.status);
}
inline size_t qHash(const RemoteProductPriceTypeEntity& v, size_t seed = 0) {
  size_t h =
      qHashMulti(seed, QStringLiteral("RemoteProductPriceTypeEntity"), v.id, qHash(v.orgPriceType));
  return db::hashField(h, v.price);
}
inline size_t qHash(const RemoteCategoryEntity& v, size_t seed = 0) {
  return qHashMulti(seed, QStringLiteral("RemoteCategoryEntity"), v.id, v.name, v.status,
                    v.mainImage);
}
inline size_t qHash(const RemoteProductEntity& v, size_t seed = 0) {
  size_t h = qHashMulti(seed, QStringLiteral("RemoteProductEntity"), v.id, v.name, v.description);
  h = db::hashField(h, v.category);
  h = qHashMulti(h, v.price, v.inStock, v.measurement, v.barCode, v.mainImage, v.isPinned, v.status,
                 v.isDeleted);
  return qHashRange(v.priceTypes.begin(), v.priceTypes.end(), h);
}
inline size_t qHash(const RemoteProductsEntity& v, size_t seed = 0) {
  size_t h = qHashMulti(seed, QStringLiteral("RemoteProductsEntity"), v.count, v.next, v.previous);
  return qHashRange(v.results.begin(), v.results.end(), h);
}
inline size_t qHash(const RemoteCategoriesEntity& v, size_t seed = 0) {
  size_t h =
      qHashMulti(seed, QStringLiteral("RemoteCategoriesEntity"), v.count, v.next, v.previous);
  return qHashRange(v.results.begin(), v.results.end(), h);
}

}  // namespace kelvu
