#pragma once
// The one rule for what a cart line costs (inline: the cart rows come from the generated
// tables, which the domain library is built before). The line on screen, the cart total, the receipt
// preview and the stored order all go through it, so what is shown is what is charged.

#include "domain/buyers/cart_records.h"
#include "domain/core/money.h"

namespace kelvu {

// The line's custom price counts only when it lowers the price of the selected price type: a
// custom price at or above it (the price type changed after it was set) is ignored. So is one
// that rounds to no sum at all: a stored custom price of 0 means "none", so the line would be
// charged nothing and stored, printed and uploaded at its full price.
inline bool cartLineDiscounted(const CartItemWithProduct& line) {
  const double custom = line.cartItem.customPrice;
  return roundHalfAwayFromZero(custom) > 0 && custom < line.product.effectivePrice;
}
// The custom price as it counts: the line's custom price when discounted, else 0.
inline double cartLineCustomPrice(const CartItemWithProduct& line) {
  return cartLineDiscounted(line) ? line.cartItem.customPrice : 0.0;
}
// The whole unit price at which the line counts: its counted custom price, else the product's
// effective price, rounded half away from zero.
inline double cartLineUnitPrice(const CartItemWithProduct& line) {
  return roundHalfAwayFromZero(cartLineDiscounted(line) ? line.cartItem.customPrice
                                                        : line.product.effectivePrice);
}
// That unit price times the line's quantity, free of binary residue.
inline double cartLineTotal(const CartItemWithProduct& line) {
  return Money::times(cartLineUnitPrice(line), line.cartItem.quantity).toDouble();
}
// The line at the product's effective price, whatever its custom price (the struck total).
inline double cartLineFullTotal(const CartItemWithProduct& line) {
  return Money::times(roundHalfAwayFromZero(line.product.effectivePrice), line.cartItem.quantity)
      .toDouble();
}

}  // namespace kelvu
