#pragma once
// The upload side of the server: the terminal's orders, customers and shifts, each a POST of a
// JSON list under "/v1.0/pos/<terminal>/". It catches nothing; callers go through the request
// wrapper, which turns a refusal into BadRequestException with the reply body.

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "infrastructure/core/http/http_client.h"
#include "infrastructure/sync/sync_dtos.h"

namespace kelvu {

class SyncApiService {
 public:
  using Authorization = std::optional<QString>;

  explicit SyncApiService(std::shared_ptr<http::HttpClient> client) : m_client(std::move(client)) {}
  virtual ~SyncApiService() = default;

  virtual QCoro::Task<QList<SyncOrderRequestDto>> syncOrders(Authorization authorization,
                                                             QList<SyncOrderRequestDto> orders,
                                                             qint64 posId);
  virtual QCoro::Task<QList<SyncedClientsResponseDto>> syncClients(
      Authorization authorization, QList<SyncClientRequestDto> customers, qint64 posId);
  virtual QCoro::Task<QList<SessionsResponseDTO>> syncSessions(Authorization authorization,
                                                               qint64 posId,
                                                               QList<SessionsRequest> shifts);

  static QString uploadPath(qint64 posId, const char* leaf);

 private:
  template <typename Reply, typename Record>
  QCoro::Task<QList<Reply>> post(QString path, Authorization authorization, QList<Record> records,
                                 const char* what);

  std::shared_ptr<http::HttpClient> m_client;
};

struct SyncApiServiceModule {
  static std::shared_ptr<SyncApiService> apiService(std::shared_ptr<http::HttpClient> client) {
    return std::make_shared<SyncApiService>(std::move(client));
  }
};

}  // namespace kelvu
