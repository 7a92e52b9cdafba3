#pragma once
// The catalogue as the sales screens read it: a product under a price type (ProductWithPrice,
// shared with the cart lines), and a category with the number of products it offers for sale.

#include <QString>
#include <optional>

#include "core/value_text.h"
#include "domain/buyers/product_with_price.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

// A product under a price type: `typePrice` is the price type's own price for it, when the type
// has one; otherwise the product's default price applies.
inline ProductWithPrice productWithPrice(const Product& p, std::optional<double> typePrice,
                                         std::optional<qint64> priceTypeId) {
  const double effective = typePrice.value_or(p.price);
  return ProductWithPrice{p.id,          p.name,
                          p.description, p.categoryId,
                          p.image,       p.price,
                          effective,     p.status,
                          p.inStock,     p.barCode,
                          p.isPinned,    p.measurement,
                          priceTypeId,   typePrice.has_value() && effective != p.price};
}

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
