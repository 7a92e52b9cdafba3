#pragma once
// How stored orders leave the database: one order with everything needed to show, print,
// refund or upload it, and (order_records.h) one page of the order history.

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <optional>

#include "core/value_text.h"
#include "domain/staff/staff_records.h"
#include "infrastructure/datasources/tables/order_records.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

struct OrderWithDetails {
  Order order;
  // Null once the cashier's staff record is deleted: the order is still shown and uploaded.
  std::optional<StaffUser> cashier;
  std::optional<StaffUser> salesman;
  std::optional<Client> client;
  QList<OrdersProduct> products;
  QList<OrderPaymentMethod> payments;

  // This order as the bytes of one ESC/POS receipt (ReceiptGenerator), laid out with the
  // registry's settings store and receipt images. Its errors reach the caller.
  QCoro::Task<QByteArray> generateReceiptChequeList(
      std::optional<LOrganization> organization) const;

  bool operator==(const OrderWithDetails&) const = default;
  KELVU_VALUE_TEXT("OrderWithDetails", order, cashier, salesman, client, products, payments)
};

}  // namespace kelvu
