#pragma once
// The account's REST calls. Each returns the decoded reply or raises the client's transport
// error, so callers go through the request wrapper.

#include <memory>

#include "infrastructure/auth/tokens_dto.h"
#include "infrastructure/core/http/http_client.h"

namespace kelvu {

class AuthApiService {
 public:
  static constexpr const char* kLoginPath = "/v1.0/account/login/";
  static constexpr const char* kRefreshPath = "/v1.0/account/token-refresh/";

  explicit AuthApiService(std::shared_ptr<http::HttpClient> client) : m_client(std::move(client)) {}
  virtual ~AuthApiService() = default;

  virtual QCoro::Task<TokensDto> login(QString username, QString password);
  virtual QCoro::Task<TokensDto> refreshToken(QString refresh);

  const std::shared_ptr<http::HttpClient>& client() const { return m_client; }

 private:
  std::shared_ptr<http::HttpClient> m_client;
};

}  // namespace kelvu
