#pragma once
// The catalogue as the sales screens read it: a product under a price type, and a category
// with the number of products it offers for sale.

#include <QString>
#include <optional>

#include "core/value_text.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

struct ProductWithPrice {
  qint64 id = 0;
  QString name;
  QString description;
  std::optional<qint64> categoryId;
  std::optional<QString> image;
  double defaultPrice = 0.0;
  // The price-type price when one applies, else defaultPrice.
  double effectivePrice = 0.0;
  bool status = false;
  double inStock = 0.0;
  QString barCode;
  bool isPinned = false;
  qint64 measurement = 0;
  // What the caller asked for; null when it asked for none.
  std::optional<qint64> priceTypeId;
  bool isCustomPrice = false;

  bool operator==(const ProductWithPrice&) const = default;
  KELVU_VALUE_TEXT("ProductWithPrice", id, name, description, categoryId, image, defaultPrice,
                   effectivePrice, status, inStock, barCode, isPinned, measurement, priceTypeId,
                   isCustomPrice)
};

inline size_t qHash(const ProductWithPrice& v, size_t seed = 0) {
  size_t h = db::hashCombine(seed, qHash(QStringLiteral("ProductWithPrice")));
  h = db::hashField(h, v.id);
  h = db::hashField(h, v.name);
  h = db::hashField(h, v.description);
  h = db::hashField(h, v.categoryId);
  h = db::hashField(h, v.image);
  h = db::hashField(h, v.defaultPrice);
  h = db::hashField(h, v.effectivePrice);
  h = db::hashField(h, v.status);
  h = db::hashField(h, v.inStock);
  h = db::hashField(h, v.barCode);
  h = db::hashField(h, v.isPinned);
  h = db::hashField(h, v.measurement);
  h = db::hashField(h, v.priceTypeId);
  return db::hashField(h, v.isCustomPrice);
}

// A category as listed for sale. Products without a category appear as one pseudo-category
// with id -1.
struct CategoryWithProductCount {
  Category category;
  // Sellable products only: active and in stock.
  qint64 productCount = 0;

  bool operator==(const CategoryWithProductCount&) const = default;
  KELVU_VALUE_TEXT("CategoryWithProductCount", category, productCount)
};

inline size_t qHash(const CategoryWithProductCount& v, size_t seed = 0) {
  size_t h = db::hashCombine(seed, qHash(QStringLiteral("CategoryWithProductCount")));
  h = db::hashCombine(h, qHash(v.category));
  return db::hashField(h, v.productCount);
}

}  // namespace kelvu
