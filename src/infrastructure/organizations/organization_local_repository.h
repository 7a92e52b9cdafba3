/*
 * Keeps organisations and the money accounts in the local database, behind the repository
 * interface. The organisation methods return a database error inside their LocalResult, while the
 * two account methods let it reach the awaiting caller as an exception.
 */
#pragma once

#include <memory>

#include "domain/organizations/i_organizations_local_repository.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

class OrganizationLocalRepository : public IOrganizationsLocalRepository {
 public:
  explicit OrganizationLocalRepository(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

  QCoro::Task<LocalResult<std::optional<LOrganization>>> getOrganization(qint64 id) override;
  QCoro::Task<LocalResult<QList<LOrganization>>> getAllOrganizations() override;
  QCoro::Task<LocalResult<Unit>> upsertOrganization(LOrganization organization) override;
  QCoro::Task<LocalResult<Unit>> insertOrganizationsList(
      QList<OrganizationsCompanion> organizations) override;
  QCoro::Task<LocalResult<Unit>> upsertOrganizationsList(
      QList<OrganizationsCompanion> organizations) override;
  // Replaces every stored account in one transaction, so an empty list clears the table.
  QCoro::Task<> saveAccounts(QList<OrgAccount> accounts) override;
  QCoro::Task<QList<OrgAccount>> getAccounts() override;

 private:
  std::shared_ptr<AppDatabase> m_db;
};

}  // namespace kelvu
