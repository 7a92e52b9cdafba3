/*
 * Sends orders, customers and shifts to the server and reads back its record lists. The three sync
 * methods differ only in path, record types and the label given to the reply reader; each one
 * builds its path with uploadPath and leaves the exchange to post.
 */
#include "infrastructure/sync/sync_api_service.h"

namespace kelvu {

// For terminal 7 and "orders_sync" this gives "/v1.0/pos/7/orders_sync".
QString SyncApiService::uploadPath(qint64 posId, const char* leaf) {
  return QStringLiteral("/v1.0/pos/") + QString::number(posId) + QLatin1Char('/') +
         QString::fromLatin1(leaf);
}

template <typename Reply, typename Record>
QCoro::Task<QList<Reply>> SyncApiService::post(QString path, Authorization authorization,
                                               QList<Record> records, const char* what) {
  auto request = m_client->request("POST", std::move(path));
  // Without an authorization this method sets no such header, and the request is sent all the
  // same.
  if (authorization) request.headers.set(QStringLiteral("Authorization"), *authorization);
  QJsonArray body;
  // The array keeps the order of `records`; an empty list is still posted, as an empty array.
  for (const auto& record : records) body.append(record.toJson());
  request.jsonBody = body;
  // The local copy keeps the client alive while the coroutine is suspended, and no member is read
  // after the wait.
  auto client = m_client;
  const auto response = co_await client->fetch(std::move(request));
  co_return http::readJsonRecordList<Reply>(response.data, what);
}

QCoro::Task<QList<SyncOrderRequestDto>> SyncApiService::syncOrders(
    Authorization authorization, QList<SyncOrderRequestDto> orders, qint64 posId) {
  co_return co_await post<SyncOrderRequestDto>(uploadPath(posId, "orders_sync"),
                                               std::move(authorization), std::move(orders),
                                               "The orders reply");
}

QCoro::Task<QList<SyncedClientsResponseDto>> SyncApiService::syncClients(
    Authorization authorization, QList<SyncClientRequestDto> customers, qint64 posId) {
  co_return co_await post<SyncedClientsResponseDto>(uploadPath(posId, "clients_sync"),
                                                    std::move(authorization), std::move(customers),
                                                    "The customers reply");
}

QCoro::Task<QList<SessionsResponseDTO>> SyncApiService::syncSessions(
    Authorization authorization, qint64 posId, QList<SessionsRequest> shifts) {
  co_return co_await post<SessionsResponseDTO>(uploadPath(posId, "cashiers_shifts"),
                                               std::move(authorization), std::move(shifts),
                                               "The shifts reply");
}

}  // namespace kelvu
