/*
 * Sends the GET requests of the organisation endpoints and reads the replies into the JSON
 * records. A fetch method builds its path with one of the path helpers and hands it, with the
 * query and the authorization, to get(), the one place here that talks to the HTTP client. The
 * methods ending in Raw go through getBytes() instead and return the body unparsed, for a caller
 * that reads it elsewhere. Nothing here catches an exception, so one thrown by the fetch or by a
 * record's reader reaches the awaiting caller.
 */
#include "infrastructure/organizations/organizations_api_service.h"

namespace kelvu {

namespace {

// QString::number ignores the locale, so 12000 is written without a group separator that would
// spoil a path or a query. An int limit or offset widens to qint64 without loss.
QString number(qint64 n) { return QString::number(n); }

}  // namespace

QString OrganizationsApiService::organizationsPath() { return QStringLiteral("/v1.0/orgs/"); }
QString OrganizationsApiService::terminalsPath(qint64 organizationId) {
  return QStringLiteral("/v1.0/pos/") + number(organizationId);
}
QString OrganizationsApiService::accountPath() { return QStringLiteral("/v1.0/account/"); }
// The leaf is joined as it is, with no escaping, so it has to be plain text that is valid in a
// path: organizationPath(7, "staff") gives /v1.0/orgs/7/staff.
QString OrganizationsApiService::organizationPath(qint64 organizationId, const char* leaf) {
  return QStringLiteral("/v1.0/orgs/") + number(organizationId) + QLatin1Char('/') +
         QString::fromLatin1(leaf);
}
QString OrganizationsApiService::categoriesPath(qint64 organizationId) {
  return QStringLiteral("/v1.0/products/") + number(organizationId) + QStringLiteral("/cats");
}
// Products are asked for under v1.1 while the other paths here use v1.0, so the version cannot be
// moved into one shared prefix.
QString OrganizationsApiService::productsPath(qint64 organizationId) {
  return QStringLiteral("/v1.1/products/") + number(organizationId);
}

// The arguments are taken by value because this is a coroutine: its frame keeps its own copies,
// where a reference could outlive what the caller passed.
QCoro::Task<http::HttpResponse> OrganizationsApiService::get(QString path, Query query,
                                                             Authorization authorization,
                                                             bool decodeBody) {
  auto request = m_client->request("GET", std::move(path));
  // A parameter without a value is left out of the request altogether, while one holding an empty
  // text is still sent. With pos_id 5, limit 100, offset 0 and no from_date, three parameters go
  // out.
  for (const auto& [name, value] : query)
    if (value) request.queryParameters.append({name, *value});
  // The value goes out exactly as given, so the caller supplies any scheme prefix; without one, no
  // header is set here.
  if (authorization) request.headers.set(QStringLiteral("Authorization"), *authorization);
  request.decodeBody = decodeBody;
  // This copy sits in the coroutine's frame until the fetch is over, so the wait does not depend
  // on the member.
  auto client = m_client;
  co_return co_await client->fetch(std::move(request));
}

QCoro::Task<QByteArray> OrganizationsApiService::getBytes(QString path, Query query,
                                                          Authorization authorization) {
  auto response = co_await get(std::move(path), std::move(query), std::move(authorization), false);
  // The bytes as sent: the worker that parses them reads UTF-8 itself, so a page of a hundred
  // kilobytes is not converted on the UI thread and back.
  co_return std::move(response.rawBody);
}

QCoro::Task<QList<OrganizationDto>> OrganizationsApiService::fetchOrganizations(
    Authorization authorization) {
  const auto r = co_await get(organizationsPath(), {}, authorization);
  // This reply is read as a bare list of records, unlike the paged replies, which are one object
  // read with fromJson().
  co_return http::readJsonRecordList<OrganizationDto>(r.data, "The organisations");
}

QCoro::Task<QList<PosTerminalDto>> OrganizationsApiService::fetchPostTerminals(
    Authorization authorization, qint64 organizationId) {
  const auto r = co_await get(terminalsPath(organizationId), {}, authorization);
  co_return http::readJsonRecordList<PosTerminalDto>(r.data, "The POS terminals");
}

QCoro::Task<AccountInfoDto> OrganizationsApiService::fetchAccountInfo(Authorization authorization) {
  const auto r = co_await get(accountPath(), {}, authorization);
  co_return AccountInfoDto::fromJson(r.data);
}

QCoro::Task<QList<OrgAccountDto>> OrganizationsApiService::fetchAccounts(
    Authorization authorization, qint64 organizationId) {
  const auto r = co_await get(organizationPath(organizationId, "accounts"), {}, authorization);
  co_return http::readJsonRecordList<OrgAccountDto>(r.data, "The money accounts");
}

QCoro::Task<QList<OrganizationPaymentMethodsDto>>
OrganizationsApiService::fetchOrganizationPaymentMethods(Authorization authorization,
                                                         qint64 organizationId) {
  const auto r =
      co_await get(organizationPath(organizationId, "payment_methods"), {}, authorization);
  co_return http::readJsonRecordList<OrganizationPaymentMethodsDto>(r.data, "The payment methods");
}

QCoro::Task<QList<RemoteOrgPriceTypeDto>> OrganizationsApiService::fetchPriceTypes(
    Authorization authorization, qint64 organizationId) {
  const auto r = co_await get(organizationPath(organizationId, "price_types"), {}, authorization);
  co_return http::readJsonRecordList<RemoteOrgPriceTypeDto>(r.data, "The price types");
}

// Reads one page per call and does not follow the reply's next text; the caller moves the offset
// on itself. With a limit of 50, the third page is offset 100.
QCoro::Task<RemoteStaffResponseDto> OrganizationsApiService::fetchStaffMembersList(
    Authorization authorization, qint64 organizationId, qint64 posCashier, int limit, int offset) {
  const auto r = co_await get(organizationPath(organizationId, "staff"),
                              {{QStringLiteral("pos_cashier"), number(posCashier)},
                               {QStringLiteral("limit"), number(limit)},
                               {QStringLiteral("offset"), number(offset)}},
                              authorization);
  co_return RemoteStaffResponseDto::fromJson(r.data);
}

QCoro::Task<RemoteCategoriesDto> OrganizationsApiService::fetchAllCategories(
    Authorization authorization, qint64 organizationId, qint64 posId, int limit, int offset) {
  const auto r = co_await get(categoriesPath(organizationId),
                              {{QStringLiteral("pos_id"), number(posId)},
                               {QStringLiteral("limit"), number(limit)},
                               {QStringLiteral("offset"), number(offset)}},
                              authorization);
  co_return RemoteCategoriesDto::fromJson(r.data);
}

// Sends the same path and query as fetchAllCategories(), so a change to either in one method
// belongs in the other too.
QCoro::Task<QByteArray> OrganizationsApiService::fetchAllCategoriesRaw(Authorization authorization,
                                                                       qint64 organizationId,
                                                                       qint64 posId, int limit,
                                                                       int offset) {
  co_return co_await getBytes(categoriesPath(organizationId),
                              {{QStringLiteral("pos_id"), number(posId)},
                               {QStringLiteral("limit"), number(limit)},
                               {QStringLiteral("offset"), number(offset)}},
                              authorization);
}

// An absent fromDate drops from_date from the query, and a present one is passed on as text
// without being checked here.
QCoro::Task<RemoteClientsDto> OrganizationsApiService::fetchAllClients(
    Authorization authorization, qint64 organizationId, int limit, int offset,
    std::optional<QString> fromDate) {
  const auto r = co_await get(organizationPath(organizationId, "clients"),
                              {{QStringLiteral("limit"), number(limit)},
                               {QStringLiteral("offset"), number(offset)},
                               {QStringLiteral("from_date"), fromDate}},
                              authorization);
  co_return RemoteClientsDto::fromJson(r.data);
}

QCoro::Task<QByteArray> OrganizationsApiService::fetchAllClientsRaw(
    Authorization authorization, qint64 organizationId, int limit, int offset,
    std::optional<QString> fromDate) {
  co_return co_await getBytes(organizationPath(organizationId, "clients"),
                              {{QStringLiteral("limit"), number(limit)},
                               {QStringLiteral("offset"), number(offset)},
                               {QStringLiteral("from_date"), fromDate}},
                              authorization);
}

QCoro::Task<RemoteProductsDto> OrganizationsApiService::fetchAllProducts(
    Authorization authorization, qint64 organizationId, qint64 posId, int limit, int offset,
    std::optional<QString> fromDate) {
  const auto r = co_await get(productsPath(organizationId),
                              {{QStringLiteral("pos_id"), number(posId)},
                               {QStringLiteral("limit"), number(limit)},
                               {QStringLiteral("offset"), number(offset)},
                               {QStringLiteral("from_date"), fromDate}},
                              authorization);
  co_return RemoteProductsDto::fromJson(r.data);
}

// Must keep step with fetchAllProducts(), whose path and four parameters it repeats.
// organizationId goes into the path and posId into the query; both are qint64, so swapping them
// would still compile.
QCoro::Task<QByteArray> OrganizationsApiService::fetchAllProductsRaw(
    Authorization authorization, qint64 organizationId, qint64 posId, int limit, int offset,
    std::optional<QString> fromDate) {
  co_return co_await getBytes(productsPath(organizationId),
                              {{QStringLiteral("pos_id"), number(posId)},
                               {QStringLiteral("limit"), number(limit)},
                               {QStringLiteral("offset"), number(offset)},
                               {QStringLiteral("from_date"), fromDate}},
                              authorization);
}

// The reply is one record and not a page, so there is no limit or offset. As in the client and
// product fetches, from_date is sent only when the caller has one.
QCoro::Task<AboutSyncDataDto> OrganizationsApiService::checkSyncUpdates(
    Authorization authorization, qint64 organizationId, qint64 posId,
    std::optional<QString> fromDate) {
  const auto r = co_await get(
      organizationPath(organizationId, "check_updates"),
      {{QStringLiteral("pos_id"), number(posId)}, {QStringLiteral("from_date"), fromDate}},
      authorization);
  co_return AboutSyncDataDto::fromJson(r.data);
}

}  // namespace kelvu
