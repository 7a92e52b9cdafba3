#pragma once
// Records in which stored orders leave the database.

#include <QList>

#include "core/value_text.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

// One page of orders; `count` is the number of orders matching the query on every page.
struct OrderHistoryEntity {
  qint64 count = 0;
  QList<Order> orders;

  bool operator==(const OrderHistoryEntity&) const = default;
  KELVU_VALUE_TEXT("OrderHistoryEntity", count, orders)
};

}  // namespace kelvu
