#pragma once

#include <qcoro/qcorotask.h>

#include <QList>

#include "domain/payment_methods/payment_method.h"

namespace kelvu {

class IPaymentMethodsLocalRepository {
 public:
  virtual ~IPaymentMethodsLocalRepository() = default;
  // The organisation's stored methods, defaults first, then the debt and balance methods
  // when the organisation works with customers. Every amount is 0.
  virtual QCoro::Task<QList<PaymentMethod>> getPaymentMethods(qint64 organizationId) = 0;
};

}  // namespace kelvu
