/*
 * Builds an organisation's list of payment methods: one database job reads the stored methods and
 * the client flag, then the coroutine adds balance and debt if the flag is set, and sorts the
 * whole.
 */
#include "infrastructure/payment_methods/payment_methods_local_repository.h"

#include <algorithm>

#include "generated/messages.h"

namespace kelvu {

namespace {

struct StoredMethods {
  QList<OrgPaymentMethod> methods;
  bool hasClients = false;
};

}  // namespace

QCoro::Task<QList<PaymentMethod>> PaymentMethodsLocalRepository::getPaymentMethods(
    qint64 organizationId) {
  const StoredMethods stored = co_await m_db->run([organizationId](db::Connection& c) {
    StoredMethods s;
    s.methods = c.selectAs(QStringLiteral("SELECT * FROM org_payment_methods WHERE org_id = ?"),
                           {organizationId},
                           [](const db::SqlRow& r) { return OrgPaymentMethod::fromRow(r); });
    auto org = c.selectOne(QStringLiteral("SELECT has_clients FROM organizations WHERE id = ?"),
                           {organizationId});
    // No organisation row, or a null flag, counts as having no clients.
    s.hasClients = org && org->value(QStringLiteral("has_clients")).toLongLong() == 1;
    return s;
  });

  QList<PaymentMethod> methods;
  for (const auto& m : stored.methods) methods.append({m.id, m.name, m.type, 0.0, m.defaultMethod});
  if (stored.hasClients) {
    // Named now, so that they follow the current language.
    methods.append({PaymentMethod::kBalanceId, S().balance(), PaymentMethod::kBalance, 0.0, false});
    methods.append({PaymentMethod::kDebtId, S().debt(), PaymentMethod::kDebt, 0.0, false});
  }
  sortForPayment(methods);
  co_return methods;
}

void PaymentMethodsLocalRepository::sortForPayment(QList<PaymentMethod>& methods) {
  // Stable, so methods that compare equal keep the order the query gave them.
  std::stable_sort(methods.begin(), methods.end(),
                   [](const PaymentMethod& a, const PaymentMethod& b) {
                     if (a.isCustomerMethod() != b.isCustomerMethod()) return b.isCustomerMethod();
                     // The smaller id goes first, so debt precedes balance only while kDebtId is
                     // below kBalanceId.
                     if (a.isCustomerMethod()) return a.id < b.id;
                     // Two defaults compare equal, as a strict ordering needs; plain A, default B,
                     // plain C become B, A, C.
                     return a.defaultMethod && !b.defaultMethod;
                   });
}

}  // namespace kelvu
