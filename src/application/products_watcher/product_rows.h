#pragma once
// Product tiles as list-model rows, shared by the products of a category and the search
// results: one row per product, keyed by its id.

#include <QByteArray>
#include <QList>

#include "core/list_model/diffing_list_model.h"
#include "domain/products/product_with_price.h"

namespace kelvu {

inline QList<QByteArray> productRoleNames() {
  return {"productId",      "name",          "description", "image",      "barCode",
          "categoryId",     "defaultPrice",  "effectivePrice", "isCustomPrice", "inStock",
          "measurement",    "isPinned"};
}

inline DiffingListModel::Row productRow(const ProductWithPrice& p) {
  return {p.id,
          {p.id, p.name, p.description, p.image.value_or(QString()), p.barCode,
           p.categoryId ? QVariant(*p.categoryId) : QVariant(), p.defaultPrice, p.effectivePrice,
           p.isCustomPrice, p.inStock, p.measurement, p.isPinned}};
}

}  // namespace kelvu
