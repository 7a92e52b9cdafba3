#pragma once
// A cart line with its product as sold, and a cart ("buyer") with its customer, the
// customer's balance and its salesman.

#include <optional>

#include "core/value_text.h"
#include "domain/buyers/product_with_price.h"
#include "domain/clients/client_records.h"
#include "domain/staff/staff_records.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

struct CartItemWithProduct {
  CartItem cartItem;
  ProductWithPrice product;
  bool operator==(const CartItemWithProduct&) const = default;
  KELVU_VALUE_TEXT("CartItemWithProduct", cartItem, product)
};

struct CartWithClient {
  Cart cart;
  std::optional<ClientWithBalance> client;
  std::optional<StaffMemberEntity> salesman;
  bool operator==(const CartWithClient&) const = default;
  KELVU_VALUE_TEXT("CartWithClient", cart, client, salesman)
};

}  // namespace kelvu
