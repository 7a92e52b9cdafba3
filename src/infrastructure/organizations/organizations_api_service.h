#pragma once
// The server's read-only organisation endpoints. Each operation is one GET through the HTTP
// client; it reads the reply into its records and catches nothing, so callers go through the
// request wrapper. The first argument is the "Authorization" value (absent: not sent); query
// parameters go in a fixed order and absent ones are dropped. The "…Raw" variants hand back a
// page's body as text, unparsed, so that it can be parsed away from the UI thread.

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "infrastructure/core/http/http_client.h"
#include "infrastructure/organizations/organization_dtos.h"

namespace kelvu {

class OrganizationsApiService {
 public:
  using Authorization = std::optional<QString>;

  explicit OrganizationsApiService(std::shared_ptr<http::HttpClient> client)
      : m_client(std::move(client)) {}
  virtual ~OrganizationsApiService() = default;

  virtual QCoro::Task<QList<OrganizationDto>> fetchOrganizations(Authorization authorization);
  virtual QCoro::Task<QList<PosTerminalDto>> fetchPostTerminals(Authorization authorization,
                                                                qint64 organizationId);
  virtual QCoro::Task<AccountInfoDto> fetchAccountInfo(Authorization authorization);
  virtual QCoro::Task<QList<OrgAccountDto>> fetchAccounts(Authorization authorization,
                                                          qint64 organizationId);
  virtual QCoro::Task<QList<OrganizationPaymentMethodsDto>> fetchOrganizationPaymentMethods(
      Authorization authorization, qint64 organizationId);
  virtual QCoro::Task<QList<RemoteOrgPriceTypeDto>> fetchPriceTypes(Authorization authorization,
                                                                    qint64 organizationId);
  virtual QCoro::Task<RemoteStaffResponseDto> fetchStaffMembersList(Authorization authorization,
                                                                    qint64 organizationId,
                                                                    qint64 posCashier, int limit,
                                                                    int offset);
  virtual QCoro::Task<RemoteCategoriesDto> fetchAllCategories(Authorization authorization,
                                                              qint64 organizationId, qint64 posId,
                                                              int limit, int offset);
  virtual QCoro::Task<QByteArray> fetchAllCategoriesRaw(Authorization authorization,
                                                        qint64 organizationId, qint64 posId,
                                                        int limit, int offset);
  virtual QCoro::Task<RemoteClientsDto> fetchAllClients(Authorization authorization,
                                                        qint64 organizationId, int limit,
                                                        int offset,
                                                        std::optional<QString> fromDate);
  virtual QCoro::Task<QByteArray> fetchAllClientsRaw(Authorization authorization,
                                                     qint64 organizationId, int limit, int offset,
                                                     std::optional<QString> fromDate);
  virtual QCoro::Task<RemoteProductsDto> fetchAllProducts(Authorization authorization,
                                                          qint64 organizationId, qint64 posId,
                                                          int limit, int offset,
                                                          std::optional<QString> fromDate);
  virtual QCoro::Task<QByteArray> fetchAllProductsRaw(Authorization authorization,
                                                      qint64 organizationId, qint64 posId,
                                                      int limit, int offset,
                                                      std::optional<QString> fromDate);
  virtual QCoro::Task<AboutSyncDataDto> checkSyncUpdates(Authorization authorization,
                                                         qint64 organizationId, qint64 posId,
                                                         std::optional<QString> fromDate);

  // Paths, for the callers that name them.
  static QString organizationsPath();
  static QString terminalsPath(qint64 organizationId);
  static QString accountPath();
  static QString organizationPath(qint64 organizationId, const char* leaf);
  static QString categoriesPath(qint64 organizationId);
  static QString productsPath(qint64 organizationId);

 private:
  using Query = QList<QPair<QString, std::optional<QString>>>;
  QCoro::Task<http::HttpResponse> get(QString path, Query query, Authorization authorization,
                                      bool decodeBody = true);
  QCoro::Task<QByteArray> getBytes(QString path, Query query, Authorization authorization);

  std::shared_ptr<http::HttpClient> m_client;
};

// The registry's module: the service on the client it is given.
struct OrganizationsApiServiceModule {
  static std::shared_ptr<OrganizationsApiService> apiService(
      std::shared_ptr<http::HttpClient> client) {
    return std::make_shared<OrganizationsApiService>(std::move(client));
  }
};

}  // namespace kelvu
