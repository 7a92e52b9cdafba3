#pragma once
// The customer ledger entries that a sale and its refund write for the payments made from the
// customer's prepaid balance and on debt. They are written on the worker inside the order's
// own transaction, so an order never exists without them and a refund never half-applies.

#include <QList>
#include <QString>
#include <optional>

#include "infrastructure/datasources/connection.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu::orders {

inline constexpr qint64 kBalanceMethodId = 0;
inline constexpr qint64 kDebtMethodId = -1;

// The text after the last "-" of the order id (the whole id when it has none).
QString orderIdLastGroup(const QString& orderId);

// One entry tied to an order: no account, the current time, not yet synced. The customer row
// is left alone, so the entry is never uploaded with the customer.
void insertOrderLedgerEntry(db::Connection& c, const QString& clientId, double amount,
                            const QString& description, const QString& orderId,
                            std::optional<qint64> staffId);

// Minus each balance and debt payment of a sale.
void writeSaleLedger(db::Connection& c, const QString& clientId, const QString& orderId,
                     std::optional<qint64> staffId, const QList<OrderPaymentMethod>& payments);

// Plus each balance and debt payment of a refunded order.
void writeRefundLedger(db::Connection& c, const QString& clientId, const QString& orderId,
                       std::optional<qint64> staffId, const QList<OrderPaymentMethod>& payments);

}  // namespace kelvu::orders
