#pragma once

#include <memory>

#include "domain/payment_methods/i_payment_methods_local_repository.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

class PaymentMethodsLocalRepository : public IPaymentMethodsLocalRepository {
 public:
  explicit PaymentMethodsLocalRepository(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

  QCoro::Task<QList<PaymentMethod>> getPaymentMethods(qint64 organizationId) override;

  // Customer methods last, debt before balance; other methods with the default ones first.
  static void sortForPayment(QList<PaymentMethod>& methods);

 private:
  std::shared_ptr<AppDatabase> m_db;
};

}  // namespace kelvu
