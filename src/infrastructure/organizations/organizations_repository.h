#pragma once
// The organisation data of the server: single calls and the full downloads of the paged lists.
// Products, customers and categories keep up to five requests of later pages on their way and
// parse the pages on worker threads; staff pages come one after another. A download answers all its
// items or its failure, never a part.

#include <functional>
#include <memory>

#include "domain/organizations/i_organizations_remote_repository.h"
#include "infrastructure/core/http/rest_api_request_capability.h"
#include "infrastructure/organizations/organizations_api_service.h"

namespace kelvu {

class OrganizationsRepository : public IOrganizationsRemoteRepository,
                                public http::RestApiRequestCapability {
 public:
  static constexpr int kProductsPageSize = 200;
  static constexpr int kListPageSize = 50;  // customers, categories, staff
  static constexpr int kInFlight = 5;       // requests of later pages on their way at once
  // Later pages fetched or being fetched but not yet taken into the list, in offset order.
  static constexpr int kPagesAhead = 16;
  // The most items reserved ahead from a page's "count", whatever the server claims.
  static constexpr qint64 kMaxReserved = 1'000'000;

  explicit OrganizationsRepository(std::shared_ptr<OrganizationsApiService> api)
      : m_api(std::move(api)) {}

  QCoro::Task<NetworkResult<QList<Organization>>> fetchOrganizations(Tokens tokens) override;
  QCoro::Task<NetworkResult<QList<PosTerminal>>> fetchPosTerminals(qint64 organizationId,
                                                                   Tokens tokens) override;
  QCoro::Task<NetworkResult<AccountInfoEntity>> fetchAccountDetails(Tokens tokens) override;
  QCoro::Task<NetworkResult<QList<OrgAccount>>> fetchAccounts(qint64 organizationId,
                                                              Tokens tokens) override;
  QCoro::Task<NetworkResult<QList<RemotePaymentMethodsEntity>>> fetchAllPaymentMethods(
      qint64 organizationId, Tokens tokens) override;
  QCoro::Task<NetworkResult<QList<RemoteOrgPriceTypeEntity>>> fetchPriceTypes(
      qint64 organizationId, Tokens tokens) override;
  QCoro::Task<NetworkResult<AboutSyncDataEntity>> fetchSyncDataInfo(
      qint64 organizationId, qint64 posId, Tokens tokens, std::optional<QString> fromDate) override;
  QCoro::Task<NetworkResult<QList<StaffMemberEntity>>> fetchStaffMembersList(
      qint64 organizationId, qint64 posId, Tokens tokens) override;
  QCoro::Task<NetworkResult<RemoteCategoriesEntity>> fetchAllCategoriesList(qint64 organizationId,
                                                                            qint64 posId,
                                                                            Tokens tokens) override;
  QCoro::Task<NetworkResult<RemoteProductsEntity>> fetchAllProductsList(
      qint64 organizationId, qint64 posId, Tokens tokens, std::optional<QString> fromDate) override;
  QCoro::Task<NetworkResult<RemoteClientsEntity>> fetchAllClientsList(
      qint64 organizationId, Tokens tokens, std::optional<QString> fromDate) override;

  // Page parsers for the worker threads: none when the text is not a page of the list.
  static std::optional<RemoteProductsEntity> parseProductsChunk(const QByteArray& bytes);
  static std::optional<RemoteClientsEntity> parseClientsChunk(const QByteArray& bytes);
  static std::optional<RemoteCategoriesEntity> parseCategoriesChunk(const QByteArray& bytes);

  // The offsets of the pages after the first: steps of the page size, or of the first page's
  // item count when the server gave fewer items than asked, up to the total.
  static QList<int> laterOffsets(qint64 total, qsizetype firstPageItems, int pageSize);

 private:
  template <typename Entity>
  using PageParser = std::optional<Entity> (*)(const QByteArray&);
  template <typename Entity, typename FirstDto>
  QCoro::Task<NetworkResult<Entity>> downloadAll(
      int pageSize, QCoro::Task<FirstDto> firstPage,
      std::function<QCoro::Task<QByteArray>(int offset)> laterPage, PageParser<Entity> parse);
  template <typename Entity>
  // Tells `received` once the request has ended, before the page is parsed.
  QCoro::Task<NetworkResult<Entity>> fetchLaterPage(
      std::function<QCoro::Task<QByteArray>(int offset)> laterPage, PageParser<Entity> parse,
      int offset, std::function<void(bool failed)> received);

  static std::optional<QString> bearer(const Tokens& tokens) {
    return QStringLiteral("Bearer ") + tokens.access;
  }

  std::shared_ptr<OrganizationsApiService> m_api;
};

}  // namespace kelvu
