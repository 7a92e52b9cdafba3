#pragma once
// A product as sold under a price type: its own price and the price that applies.

#include <QString>
#include <optional>

#include "core/value_text.h"

namespace kelvu {

struct ProductWithPrice {
  qint64 id = 0;
  QString name;
  QString description;
  std::optional<qint64> categoryId;
  std::optional<QString> image;
  double defaultPrice = 0.0;
  double effectivePrice = 0.0;
  bool status = false;
  double inStock = 0.0;
  QString barCode;
  bool isPinned = false;
  qint64 measurement = 0;
  std::optional<qint64> priceTypeId;
  bool isCustomPrice = false;

  bool operator==(const ProductWithPrice&) const = default;
  KELVU_VALUE_TEXT("ProductWithPrice", id, name, description, categoryId, image, defaultPrice,
                   effectivePrice, status, inStock, barCode, isPinned, measurement, priceTypeId,
                   isCustomPrice)
};

}  // namespace kelvu
