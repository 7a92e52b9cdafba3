#pragma once
// The records of the local customers: a customer with its balance, a ledger entry with the
// staff member who made it, the server's customers as downloaded and its answers to an upload.
// A balance is never stored: it is always the sum of the customer's ledger.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "core/value_text.h"
#include "domain/staff/staff_records.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

struct ClientWithBalance {
  Client client;
  double balance = 0.0;

  bool operator==(const ClientWithBalance&) const = default;
  KELVU_VALUE_TEXT("ClientWithBalance", client, balance)
};
inline size_t qHash(const ClientWithBalance& v, size_t seed = 0) {
  return staff_detail::hashAll(seed, QStringLiteral("ClientWithBalance"), v.client, v.balance);
}

struct ClientTransactionWithStaff {
  ClientTransaction transaction;
  // Null when the entry names no staff member or its staff member has lost its user.
  std::optional<StaffMemberEntity> staff;

  bool operator==(const ClientTransactionWithStaff&) const = default;
  KELVU_VALUE_TEXT("ClientTransactionWithStaff", transaction, staff)
};
inline size_t qHash(const ClientTransactionWithStaff& v, size_t seed = 0) {
  return staff_detail::hashAll(seed, QStringLiteral("ClientTransactionWithStaff"), v.transaction,
                               v.staff);
}

// One customer as the server delivers it.
struct RemoteClientEntity {
  qint64 id = 0;
  QString firstName;
  QString lastName;
  std::optional<QString> phone;
  std::optional<QString> gender;
  double balance = 0.0;
  // The device id under which the customer was first created on a terminal.
  std::optional<QString> offlineId;
  bool isDeleted = false;
  qint64 status = 1;
  QDateTime date = QDateTime::currentDateTime();
  QString barcodeId;
  std::optional<QString> avatar;
  QString uuid;  // the content of the customer's QR code

  // The customer's id in the local table.
  QString generateLocalId() const {
    return offlineId ? *offlineId : QStringLiteral("reversed_") + QString::number(id);
  }

  bool operator==(const RemoteClientEntity&) const = default;
};

// One page, or the gathered pages, of the server's customer list.
struct RemoteClientsEntity {
  qint64 count = 0;
  std::optional<QString> next;
  std::optional<QString> previous;
  QList<RemoteClientEntity> results;

  bool operator==(const RemoteClientsEntity&) const = default;
};

// The server's answer for one uploaded ledger entry.
struct SyncedClientBalanceHistoryEntity {
  QString offlineId;
  qint64 externalId = -1;
  double amount = 0.0;
  QDateTime date = QDateTime::currentDateTime();

  bool operator==(const SyncedClientBalanceHistoryEntity&) const = default;
  KELVU_VALUE_TEXT("SyncedClientBalanceHistoryEntity", offlineId, externalId, amount, date)
};
inline size_t qHash(const SyncedClientBalanceHistoryEntity& v, size_t seed = 0) {
  return staff_detail::hashAll(seed, QStringLiteral("SyncedClientBalanceHistoryEntity"),
                               v.offlineId, v.externalId, v.amount, v.date);
}

// The server's answer for one uploaded customer.
struct SyncedClientsEntity {
  QString offlineId;
  qint64 externalId = -1;
  QString barcodeId;
  QString firstName;
  QString lastName;
  QString phone;
  QString gender;
  QDateTime date = QDateTime::currentDateTime();
  // What the answer says of the ledger entries that went up with the customer.
  QList<SyncedClientBalanceHistoryEntity> balanceHistory;

  bool operator==(const SyncedClientsEntity&) const = default;
  KELVU_VALUE_TEXT("SyncedClientsEntity", offlineId, externalId, barcodeId, firstName, lastName,
                   phone, gender, date, balanceHistory)
};
inline size_t qHash(const SyncedClientsEntity& v, size_t seed = 0) {
  return staff_detail::hashAll(seed, QStringLiteral("SyncedClientsEntity"), v.offlineId,
                               v.externalId, v.barcodeId, v.firstName, v.lastName, v.phone,
                               v.gender, v.date);
}

}  // namespace kelvu
