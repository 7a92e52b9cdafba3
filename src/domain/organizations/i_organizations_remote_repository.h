#pragma once
// What the rest of the system reads of an organisation from the server. Every operation
// answers a NetworkException or the value and never raises for a network problem. Only the
// access token of `tokens` is used. `fromDate` ("yyyy-MM-dd HH:mm:ss") asks for the changes
// since then; without it the whole list comes. The list downloads gather every page.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <optional>

#include "domain/authentication/tokens.h"
#include "domain/clients/client_records.h"
#include "domain/core/network_exception.h"
#include "domain/organizations/organization.h"
#include "domain/payment_methods/payment_method.h"
#include "domain/products/remote_catalogue.h"
#include "domain/staff/staff_records.h"

namespace kelvu {

class IOrganizationsRemoteRepository {
 public:
  virtual ~IOrganizationsRemoteRepository() = default;

  virtual QCoro::Task<NetworkResult<QList<Organization>>> fetchOrganizations(Tokens tokens) = 0;
  virtual QCoro::Task<NetworkResult<QList<PosTerminal>>> fetchPosTerminals(qint64 organizationId,
                                                                           Tokens tokens) = 0;
  virtual QCoro::Task<NetworkResult<AccountInfoEntity>> fetchAccountDetails(Tokens tokens) = 0;
  virtual QCoro::Task<NetworkResult<QList<OrgAccount>>> fetchAccounts(qint64 organizationId,
                                                                      Tokens tokens) = 0;
  virtual QCoro::Task<NetworkResult<QList<RemotePaymentMethodsEntity>>> fetchAllPaymentMethods(
      qint64 organizationId, Tokens tokens) = 0;
  virtual QCoro::Task<NetworkResult<QList<RemoteOrgPriceTypeEntity>>> fetchPriceTypes(
      qint64 organizationId, Tokens tokens) = 0;
  virtual QCoro::Task<NetworkResult<AboutSyncDataEntity>> fetchSyncDataInfo(
      qint64 organizationId, qint64 posId, Tokens tokens,
      std::optional<QString> fromDate = std::nullopt) = 0;
  virtual QCoro::Task<NetworkResult<QList<StaffMemberEntity>>> fetchStaffMembersList(
      qint64 organizationId, qint64 posId, Tokens tokens) = 0;
  virtual QCoro::Task<NetworkResult<RemoteCategoriesEntity>> fetchAllCategoriesList(
      qint64 organizationId, qint64 posId, Tokens tokens) = 0;
  virtual QCoro::Task<NetworkResult<RemoteProductsEntity>> fetchAllProductsList(
      qint64 organizationId, qint64 posId, Tokens tokens,
      std::optional<QString> fromDate = std::nullopt) = 0;
  virtual QCoro::Task<NetworkResult<RemoteClientsEntity>> fetchAllClientsList(
      qint64 organizationId, Tokens tokens, std::optional<QString> fromDate = std::nullopt) = 0;
};

}  // namespace kelvu
