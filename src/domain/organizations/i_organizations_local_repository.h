#pragma once
// The organisations of the signed-in account and the organisation's money accounts. Four
// operations return their failure instead of raising it.

#include <qcoro/qcorotask.h>

#include <QList>
#include <optional>

#include "core/result.h"
#include "domain/core/local_failure_exception.h"
#include "domain/organizations/organization.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

template <typename T>
using LocalResult = Result<T, LocalFailureException>;

class IOrganizationsLocalRepository {
 public:
  virtual ~IOrganizationsLocalRepository() = default;
  virtual QCoro::Task<LocalResult<std::optional<LOrganization>>> getOrganization(qint64 id) = 0;
  virtual QCoro::Task<LocalResult<QList<LOrganization>>> getAllOrganizations() = 0;
  // Inserts, or updates the stored row with the same id in place (its payment methods stay);
  // null receipt images leave the stored ones as they are.
  virtual QCoro::Task<LocalResult<Unit>> upsertOrganization(LOrganization organization) = 0;
  // All or nothing: an id that is stored already fails the whole list.
  virtual QCoro::Task<LocalResult<Unit>> insertOrganizationsList(
      QList<OrganizationsCompanion> organizations) = 0;
  // All or nothing: new ids are inserted, stored ones take the columns the change sets name
  // (the others, and the organisation's payment methods, stay).
  virtual QCoro::Task<LocalResult<Unit>> upsertOrganizationsList(
      QList<OrganizationsCompanion> organizations) = 0;
  // Replaces every stored account; raises on failure, leaving the old accounts.
  virtual QCoro::Task<> saveAccounts(QList<OrgAccount> accounts) = 0;
  virtual QCoro::Task<QList<OrgAccount>> getAccounts() = 0;
};

}  // namespace kelvu
