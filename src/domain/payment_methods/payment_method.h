#pragma once
// How an order is paid: the organisation's own methods and, for organisations that work with
// customers, paying from the customer's balance (id 0) or onto the customer's debt (id -1).

#include <QString>

#include "core/value_text.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

struct PaymentMethod {
  // Payment types.
  static constexpr qint64 kCash = 0;  // change can be given
  static constexpr qint64 kBalance = 1;
  static constexpr qint64 kDebt = 2;
  // Ids of the two customer methods, which are never stored.
  static constexpr qint64 kBalanceId = 0;
  static constexpr qint64 kDebtId = -1;

  qint64 id = 0;
  QString name;
  qint64 paymentType = kCash;
  double amount = 0.0;
  bool defaultMethod = false;

  bool isCustomerMethod() const { return id == kBalanceId || id == kDebtId; }
  PaymentMethod withAmount(double value) const {
    PaymentMethod copy = *this;
    copy.amount = value;
    return copy;
  }

  bool operator==(const PaymentMethod&) const = default;
  KELVU_VALUE_TEXT("PaymentMethod", id, name, paymentType, amount, defaultMethod)
};

inline size_t qHash(const PaymentMethod& v, size_t seed = 0) {
  return qHashMulti(seed, QStringLiteral("PaymentMethod"), v.id, v.name, v.paymentType, v.amount,
                    v.defaultMethod);
}

// A payment method as the server sends it.
struct RemotePaymentMethodsEntity {
  qint64 id = 0;
  QString name;
  qint64 type = 0;
  bool defaultMethod = false;

  OrgPaymentMethodsCompanion toCompanion(qint64 organizationId) const {
    OrgPaymentMethodsCompanion c;
    c.id = id;
    c.orgId = organizationId;
    c.name = name;
    c.type = type;
    c.defaultMethod = defaultMethod;
    return c;
  }

  bool operator==(const RemotePaymentMethodsEntity&) const = default;
  KELVU_VALUE_TEXT("RemotePaymentMethodsEntity", id, name, type, defaultMethod)
};

inline size_t qHash(const RemotePaymentMethodsEntity& v, size_t seed = 0) {
  return qHashMulti(seed, QStringLiteral("RemotePaymentMethodsEntity"), v.id, v.name, v.type,
                    v.defaultMethod);
}

}  // namespace kelvu
