/*
 * Turns the payments of a sale or a refund into customer ledger entries. Both public writers go
 * through writeLedger and differ in the sign and the texts they pass; it picks out payments by
 * method id and hands each to insertOrderLedgerEntry. Nothing here opens a transaction, so the
 * caller's must cover the whole set of entries.
 */
#include "infrastructure/orders/order_ledger.h"

#include <QDateTime>

#include "domain/clients/ledger_descriptions.h"
#include "infrastructure/datasources/tables/table_writer.h"

namespace kelvu::orders {

QString orderIdLastGroup(const QString& orderId) {
  // "a1-b2-c3" gives "c3"; an id ending in "-" gives an empty text.
  const qsizetype dash = orderId.lastIndexOf(QLatin1Char('-'));
  return dash < 0 ? orderId : orderId.mid(dash + 1);
}

void insertOrderLedgerEntry(db::Connection& c, const QString& clientId, double amount,
                            const QString& description, const QString& orderId,
                            std::optional<qint64> staffId) {
  ClientTransactionsCompanion entry;
  entry.clientId = clientId;
  entry.amount = amount;
  entry.description = description;
  entry.orderId = std::optional<QString>(orderId);
  entry.staffId = staffId;
  entry.accountId = std::optional<qint64>();
  // Taken at each insert, so the entries of one order may differ slightly in time.
  entry.createdAt = QDateTime::currentDateTime();
  db::insert(c, entry);
}

namespace {

void writeLedger(db::Connection& c, const QString& clientId, const QString& orderId,
                 std::optional<qint64> staffId, const QList<OrderPaymentMethod>& payments,
                 double sign, const QString& debtText, const QString& balanceText) {
  const QString group = orderIdLastGroup(orderId);
  // Payments by any other method leave no entry. With 30 from the balance, 20 on debt and 50 by
  // another method, a sale writes -30 and -20 and its full refund +30 and +20, which brings the
  // sum back to zero.
  for (const auto& payment : payments) {
    if (payment.paymentMethodId == kDebtMethodId) {
      insertOrderLedgerEntry(c, clientId, sign * payment.amount, debtText + group, orderId,
                             staffId);
    } else if (payment.paymentMethodId == kBalanceMethodId) {
      insertOrderLedgerEntry(c, clientId, sign * payment.amount, balanceText + group, orderId,
                             staffId);
    }
  }
}

}  // namespace

void writeSaleLedger(db::Connection& c, const QString& clientId, const QString& orderId,
                     std::optional<qint64> staffId, const QList<OrderPaymentMethod>& payments) {
  writeLedger(c, clientId, orderId, staffId, payments, -1.0, ledger_descriptions::kOrderPayment,
              ledger_descriptions::kOrderDebt);
}

void writeRefundLedger(db::Connection& c, const QString& clientId, const QString& orderId,
                       std::optional<qint64> staffId, const QList<OrderPaymentMethod>& payments) {
  writeLedger(c, clientId, orderId, staffId, payments, 1.0, ledger_descriptions::kOrderRefund,
              ledger_descriptions::kDebtRefund);
}

}  // namespace kelvu::orders
