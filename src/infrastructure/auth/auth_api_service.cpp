/*
 * Posts the sign-in and refresh requests and decodes the reply into tokens; errors pass to the
 * awaiting caller.
 */
#include "infrastructure/auth/auth_api_service.h"

namespace kelvu {

QCoro::Task<TokensDto> AuthApiService::login(QString username, QString password) {
  QJsonObject body{{QStringLiteral("username"), username}, {QStringLiteral("password"), password}};
  // The coroutine's own copy keeps the client alive while the reply is awaited.
  auto client = m_client;
  const auto response = co_await client->post(QString::fromLatin1(kLoginPath), body);
  co_return TokensDto::fromJson(response.data);
}

QCoro::Task<TokensDto> AuthApiService::refreshToken(QString refresh) {
  QJsonObject body{{QStringLiteral("refresh"), refresh}};
  auto client = m_client;
  const auto response = co_await client->post(QString::fromLatin1(kRefreshPath), body);
  co_return TokensDto::fromJson(response.data);
}

}  // namespace kelvu
