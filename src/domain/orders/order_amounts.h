#pragma once
// What a stored order's lines come to, as both the printed and the on-screen receipt show it.

#include <QList>
#include <cmath>

#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

// The price the line was sold at: its custom price, else its price-type price, else its list
// price.
inline double effectivePrice(const OrdersProduct& line) {
  if (line.customProductPrice != 0) return line.customProductPrice;
  return line.effectiveProductPrice.value_or(line.productPrice);
}

// Sold at another price than the list price (marked "*" on the receipt).
inline bool isDiscounted(const OrdersProduct& line) {
  return line.customProductPrice != 0 ||
         (line.effectiveProductPrice && *line.effectiveProductPrice != 0 &&
          *line.effectiveProductPrice != line.productPrice);
}

// An amount as it is printed: to three decimals.
inline double printedAmount(double x) { return std::round(x * 1000.0) / 1000.0; }

struct OrderAmounts {
  double subtotal = 0;  // at list prices
  double total = 0;     // at the prices sold
  // Subtotal minus total as printed: above 0 a discount, below 0 a markup. Compared as printed,
  // so the noise of binary fractions never shows a "+0" adjustment.
  double difference() const {
    return printedAmount(printedAmount(subtotal) - printedAmount(total));
  }
  bool hasAdjustment() const { return difference() != 0; }
};

inline OrderAmounts amountsOf(const QList<OrdersProduct>& lines) {
  OrderAmounts a;
  for (const auto& line : lines) {
    a.subtotal += line.productPrice * line.quantity;
    a.total += effectivePrice(line) * line.quantity;
  }
  return a;
}

}  // namespace kelvu
