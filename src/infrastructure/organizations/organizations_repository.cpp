#include "infrastructure/organizations/organizations_repository.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "infrastructure/organizations/page_reading.h"

namespace kelvu {

using namespace std::chrono_literals;

std::optional<RemoteProductsEntity> OrganizationsRepository::parseProductsChunk(
    const QByteArray& bytes) {
  return page_reading::read<RemoteProductsDto>(bytes);
}
std::optional<RemoteClientsEntity> OrganizationsRepository::parseClientsChunk(
    const QByteArray& bytes) {
  return page_reading::read<RemoteClientsDto>(bytes);
}
std::optional<RemoteCategoriesEntity> OrganizationsRepository::parseCategoriesChunk(
    const QByteArray& bytes) {
  return page_reading::throughDocument<RemoteCategoriesDto>(bytes);
}

QList<int> OrganizationsRepository::laterOffsets(qint64 total, qsizetype firstPageItems,
                                                 int pageSize) {
  QList<int> offsets;
  if (firstPageItems <= 0 || firstPageItems >= total) return offsets;
  // A server that caps its pages below the asked limit would otherwise skip the items between
  // the end of each page and the next multiple of the limit.
  const qint64 step = std::min<qint64>(pageSize, firstPageItems);
  for (qint64 offset = step; offset < total; offset += step) offsets.append(int(offset));
  return offsets;
}

template <typename Entity>
QCoro::Task<NetworkResult<Entity>> OrganizationsRepository::fetchLaterPage(
    std::function<QCoro::Task<QByteArray>(int offset)> laterPage, PageParser<Entity> parse,
    int offset, std::function<void(bool failed)> received) {
  QByteArray bytes;
  std::exception_ptr error;
  try {
    bytes = co_await laterPage(offset);
  } catch (...) {
    error = std::current_exception();
  }
  received(bool(error));
  // A failed request keeps its kind: no connection stays no connection.
  if (error) co_return failure(mapErrorToNetworkException(error));
  // The page comes back whole, behind a pointer: a result that the future keeps a share of
  // would be copied into the list item by item, and its items destroyed again later, all on
  // the UI thread.
  auto parsed = co_await QtConcurrent::run([parse, bytes = std::move(bytes)] {
    auto page = parse(bytes);
    return page ? std::make_shared<Entity>(std::move(*page)) : std::shared_ptr<Entity>();
  });
  if (!parsed) co_return failure(UnreadableAnswerException());
  co_return std::move(*parsed);
}

template <typename Entity, typename FirstDto>
QCoro::Task<NetworkResult<Entity>> OrganizationsRepository::downloadAll(
    int pageSize, QCoro::Task<FirstDto> firstPage,
    std::function<QCoro::Task<QByteArray>(int offset)> laterPage, PageParser<Entity> parse) {
  auto first = co_await makeRestApiRequest(std::move(firstPage));
  if (first.hasError()) co_return failure(first.error());
  Entity gathered = std::move(first).value();
  const auto offsets = laterOffsets(gathered.count, gathered.results.size(), pageSize);
  // Room for every item at once: growing a list of a hundred thousand records step by step
  // would move them all on the UI thread, again and again.
  if (!offsets.isEmpty()) gathered.results.reserve(std::min<qint64>(gathered.count, kMaxReserved));
  // Up to five requests on their way; a page whose body has come in makes room for the next
  // request while a worker parses it, so that neither the server nor the workers wait for the
  // slowest page. The pages are taken in offset order; at most kPagesAhead wait to be taken.
  std::deque<QCoro::Task<NetworkResult<Entity>>> pages;
  qsizetype next = 0;
  int requesting = 0;
  bool stopped = false;  // a page failed: nothing more is asked for
  bool filling = false;
  std::function<void(bool)> received;
  const auto fill = [&] {
    if (filling) return;  // a request that failed before it was sent; the loop goes on
    filling = true;
    while (!stopped && requesting < kInFlight && pages.size() < std::size_t(kPagesAhead) &&
           next < offsets.size()) {
      ++requesting;
      pages.push_back(fetchLaterPage(laterPage, parse, offsets[next++], received));
    }
    filling = false;
  };
  received = [&](bool failed) {
    --requesting;
    stopped = stopped || failed;
    fill();
  };
  fill();
  int taken = 0;
  while (!pages.empty()) {
    auto outcome = co_await std::move(pages.front());
    pages.pop_front();
    if (outcome.hasError()) {
      // The pages already on their way are let finish and dropped.
      stopped = true;
      for (auto& page : pages) co_await std::move(page);
      co_return failure(outcome.error());
    }
    fill();
    gathered.results.append(std::move(outcome).value().results);
    // A turn for the UI event loop now and then, even when the pages come faster than it.
    if (++taken % kInFlight == 0) co_await QCoro::sleepFor(0ms);
  }
  co_return gathered;
}

QCoro::Task<NetworkResult<QList<Organization>>> OrganizationsRepository::fetchOrganizations(
    Tokens tokens) {
  auto api = m_api;
  co_return co_await makeRestApiListRequest(api->fetchOrganizations(bearer(tokens)));
}

QCoro::Task<NetworkResult<QList<PosTerminal>>> OrganizationsRepository::fetchPosTerminals(
    qint64 organizationId, Tokens tokens) {
  auto api = m_api;
  co_return co_await makeRestApiListRequest(
      api->fetchPostTerminals(bearer(tokens), organizationId));
}

QCoro::Task<NetworkResult<AccountInfoEntity>> OrganizationsRepository::fetchAccountDetails(
    Tokens tokens) {
  auto api = m_api;
  co_return co_await makeRestApiRequest(api->fetchAccountInfo(bearer(tokens)));
}

QCoro::Task<NetworkResult<QList<OrgAccount>>> OrganizationsRepository::fetchAccounts(
    qint64 organizationId, Tokens tokens) {
  auto api = m_api;
  co_return co_await makeRestApiListRequest(api->fetchAccounts(bearer(tokens), organizationId));
}

QCoro::Task<NetworkResult<QList<RemotePaymentMethodsEntity>>>
OrganizationsRepository::fetchAllPaymentMethods(qint64 organizationId, Tokens tokens) {
  auto api = m_api;
  co_return co_await makeRestApiListRequest(
      api->fetchOrganizationPaymentMethods(bearer(tokens), organizationId));
}

QCoro::Task<NetworkResult<QList<RemoteOrgPriceTypeEntity>>>
OrganizationsRepository::fetchPriceTypes(qint64 organizationId, Tokens tokens) {
  auto api = m_api;
  co_return co_await makeRestApiListRequest(api->fetchPriceTypes(bearer(tokens), organizationId));
}

QCoro::Task<NetworkResult<AboutSyncDataEntity>> OrganizationsRepository::fetchSyncDataInfo(
    qint64 organizationId, qint64 posId, Tokens tokens, std::optional<QString> fromDate) {
  auto api = m_api;
  co_return co_await makeRestApiRequest(
      api->checkSyncUpdates(bearer(tokens), organizationId, posId, std::move(fromDate)));
}

QCoro::Task<NetworkResult<QList<StaffMemberEntity>>> OrganizationsRepository::fetchStaffMembersList(
    qint64 organizationId, qint64 posId, Tokens tokens) {
  auto api = m_api;
  const auto authorization = bearer(tokens);
  auto first = co_await makeRestApiRequest(
      api->fetchStaffMembersList(authorization, organizationId, posId, kListPageSize, 0));
  if (first.hasError()) co_return failure(first.error());
  QList<StaffMemberEntity> gathered = first->results();
  if (!first->next) co_return gathered;
  for (const int offset : laterOffsets(first->count, gathered.size(), kListPageSize)) {
    auto page = co_await makeRestApiRequest(
        api->fetchStaffMembersList(authorization, organizationId, posId, kListPageSize, offset));
    if (page.hasError()) co_return failure(page.error());
    gathered.append(page->results());
  }
  co_return gathered;
}

QCoro::Task<NetworkResult<RemoteCategoriesEntity>> OrganizationsRepository::fetchAllCategoriesList(
    qint64 organizationId, qint64 posId, Tokens tokens) {
  auto api = m_api;
  const auto authorization = bearer(tokens);
  co_return co_await downloadAll<RemoteCategoriesEntity>(
      kListPageSize,
      api->fetchAllCategories(authorization, organizationId, posId, kListPageSize, 0),
      [api, authorization, organizationId, posId](int offset) {
        return api->fetchAllCategoriesRaw(authorization, organizationId, posId, kListPageSize,
                                          offset);
      },
      &OrganizationsRepository::parseCategoriesChunk);
}

QCoro::Task<NetworkResult<RemoteProductsEntity>> OrganizationsRepository::fetchAllProductsList(
    qint64 organizationId, qint64 posId, Tokens tokens, std::optional<QString> fromDate) {
  auto api = m_api;
  const auto authorization = bearer(tokens);
  co_return co_await downloadAll<RemoteProductsEntity>(
      kProductsPageSize,
      api->fetchAllProducts(authorization, organizationId, posId, kProductsPageSize, 0, fromDate),
      [api, authorization, organizationId, posId, fromDate](int offset) {
        return api->fetchAllProductsRaw(authorization, organizationId, posId, kProductsPageSize,
                                        offset, fromDate);
      },
      &OrganizationsRepository::parseProductsChunk);
}

QCoro::Task<NetworkResult<RemoteClientsEntity>> OrganizationsRepository::fetchAllClientsList(
    qint64 organizationId, Tokens tokens, std::optional<QString> fromDate) {
  auto api = m_api;
  const auto authorization = bearer(tokens);
  co_return co_await downloadAll<RemoteClientsEntity>(
      kListPageSize,
      api->fetchAllClients(authorization, organizationId, kListPageSize, 0, fromDate),
      [api, authorization, organizationId, fromDate](int offset) {
        return api->fetchAllClientsRaw(authorization, organizationId, kListPageSize, offset,
                                       fromDate);
      },
      &OrganizationsRepository::parseClientsChunk);
}

}  // namespace kelvu
