/*
 * Assembles a stored order with its staff, customer, lines and payments. One readOrderDetails
 * starts from an id and gets order, cashier and customer in a single joined query; the other
 * starts from an Order already in hand and looks each of them up by key. Both finish in
 * readLinesAndPayments, which first makes sure the indices exist. A missing staff or customer
 * record leaves that part unset instead of failing the read.
 */
#include "infrastructure/orders/order_reads.h"

#include <QStringList>

#include "infrastructure/staff/staff_mapper.h"

namespace kelvu::orders {

using db::Connection;
using db::SqlRow;

namespace {

// The inner join gives no row when either the staff record or its user is gone, so both cases read
// as null. The prefixes s and u keep columns that both tables have, such as id, apart in the one
// row.
std::optional<StaffUser> readStaffUser(Connection& c, qint64 staffId) {
  static const QString sql =
      QStringLiteral("SELECT ") + selectColumnsAs(StaffMember::table(), QStringLiteral("s")) +
      QStringLiteral(", ") + selectColumnsAs(User::table(), QStringLiteral("u")) +
      QStringLiteral(
          " FROM staff_members s INNER JOIN users u ON u.id = s.user_id"
          " WHERE s.id = ?");
  const auto row = c.selectOne(sql, {staffId});
  if (!row) return std::nullopt;
  return StaffMapper::toStaffWithUser(*row, QStringLiteral("s"), QStringLiteral("u"));
}

// details.order must be filled in before this call, since its id selects the lines and payments.
void readLinesAndPayments(Connection& c, OrderWithDetails& details) {
  ensureOrderIndices(c);
  const QString& id = details.order.id;
  details.products =
      c.selectAs(QStringLiteral("SELECT * FROM orders_products WHERE order_id = ? ORDER BY id"),
                 {id}, [](const SqlRow& r) { return OrdersProduct::fromRow(r); });
  details.payments = c.selectAs(
      QStringLiteral("SELECT * FROM order_payment_methods WHERE order_id = ? ORDER BY id"), {id},
      [](const SqlRow& r) { return OrderPaymentMethod::fromRow(r); });
}

}  // namespace

void ensureOrderIndices(Connection& c) {
  static const char* const indices[][2] = {
      {"idx_orders_products_order_id", "orders_products (order_id)"},
      {"idx_order_payment_methods_order_id", "order_payment_methods (order_id)"},
      {"idx_orders_staff_id_date", "orders (staff_id, date)"},
  };
  // The lookup goes by name alone, so changing the columns of an index here does not rebuild it in
  // a file that already has one of that name; a new definition needs a new name.
  for (const auto& [name, on] : indices) {
    if (c.selectOne(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                    {QString::fromLatin1(name)}))
      continue;
    c.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2")
                  .arg(QLatin1String(name), QLatin1String(on)));
  }
}

std::optional<Order> readOrder(Connection& c, const QString& orderId) {
  const auto row = c.selectOne(QStringLiteral("SELECT * FROM orders WHERE id = ?"), {orderId});
  if (!row) return std::nullopt;
  return Order::fromRow(*row);
}

OrderWithDetails readOrderDetails(Connection& c, const QString& orderId) {
  // Outer joins: an order outlives its cashier's staff record (the key is set to NULL), and
  // such an order must still be shown, refunded and uploaded.
  static const QString sql =
      QStringLiteral("SELECT ") + selectColumnsAs(Order::table(), QStringLiteral("o")) +
      QStringLiteral(", ") + selectColumnsAs(StaffMember::table(), QStringLiteral("s")) +
      QStringLiteral(", ") + selectColumnsAs(User::table(), QStringLiteral("u")) +
      QStringLiteral(", ") + selectColumnsAs(Client::table(), QStringLiteral("cl")) +
      QStringLiteral(
          " FROM orders o"
          " LEFT JOIN staff_members s ON s.id = o.staff_id"
          " LEFT JOIN users u ON u.id = s.user_id"
          " LEFT JOIN clients cl ON cl.id = o.client_id"
          " WHERE o.id = ?");
  const auto row = c.selectOne(sql, {orderId});
  if (!row) throw LocalFailureException(QStringLiteral("No order with id ") + orderId);

  OrderWithDetails details;
  details.order = Order::fromRow(*row, QStringLiteral("o"));
  // An outer join that finds nothing gives NULL in its columns. Both ids are tested because a
  // staff record can be there while its user is not.
  if (!db::isSqlNull(row->value(QStringLiteral("s.id"))) &&
      !db::isSqlNull(row->value(QStringLiteral("u.id"))))
    details.cashier = StaffMapper::toStaffWithUser(*row, QStringLiteral("s"), QStringLiteral("u"));
  if (!db::isSqlNull(row->value(QStringLiteral("cl.id"))))
    details.client = Client::fromRow(*row, QStringLiteral("cl"));
  // The join above follows staff_id only, so the salesman takes a second query.
  if (details.order.salesmanId) details.salesman = readStaffUser(c, *details.order.salesmanId);
  readLinesAndPayments(c, details);
  return details;
}

// The given row is copied as it is, without a look at the orders table: unlike the other overload,
// this one does not throw for an order that is not stored.
OrderWithDetails readOrderDetails(Connection& c, const Order& order) {
  OrderWithDetails details;
  details.order = order;
  if (order.staffId) details.cashier = readStaffUser(c, *order.staffId);
  if (order.salesmanId) details.salesman = readStaffUser(c, *order.salesmanId);
  if (order.clientId) {
    const auto row =
        c.selectOne(QStringLiteral("SELECT * FROM clients WHERE id = ?"), {*order.clientId});
    if (row) details.client = Client::fromRow(*row);
  }
  readLinesAndPayments(c, details);
  return details;
}

}  // namespace kelvu::orders
