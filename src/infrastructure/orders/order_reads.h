#pragma once
// Reads of stored orders shared by the order store and the upload queries. They run on the
// database's worker, inside the caller's run() (and transaction, where there is one).

#include <QString>
#include <optional>

#include "domain/orders/order_with_details.h"
#include "infrastructure/datasources/connection.h"

namespace kelvu::orders {

// The indices that keep an order's lines and payments, and a cashier's orders, a seek away
// however many orders the file holds. Cheap once they exist.
void ensureOrderIndices(db::Connection& c);

std::optional<Order> readOrder(db::Connection& c, const QString& orderId);

// The order with its cashier, salesman, customer, lines and payments, lines and payments in
// the order they were written. A cashier or salesman whose staff record is gone reads as
// null. Throws LocalFailureException when no order has that id.
OrderWithDetails readOrderDetails(db::Connection& c, const QString& orderId);
OrderWithDetails readOrderDetails(db::Connection& c, const Order& order);

}  // namespace kelvu::orders
