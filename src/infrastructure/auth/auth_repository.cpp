/*
 * Turns sign-in and token refresh into results that carry either tokens or a failure, and passes
 * the database download on to its service. New tokens are returned, not stored here.
 */
#include "infrastructure/auth/auth_repository.h"

namespace kelvu {

QCoro::Task<NetworkResult<Tokens>> AuthRepository::signIn(Username username, Password password) {
  const QString name = username.getOrCrash();
  const QString secret = password.getOrCrash();
  auto api = m_api;
  auto tokens = co_await makeRestApiRequest(api->login(name, secret));
  // Refused as no account: the person is told what to check.
  if (tokens.hasError())
    if (const auto* refused = tokens.error().as<BadRequestException>();
        refused && refused->status() == 401)
      co_return failure(CredentialsRefusedException(refused->body(), refused->status()));
  co_return tokens;
}

QCoro::Task<NetworkResult<Tokens>> AuthRepository::refreshTokens() {
  // Local shared copies keep the store, and further down the API service, alive across the awaits.
  auto settings = m_settings;
  std::optional<QString> refresh;
  try {
    refresh = co_await settings->getSecureString(StorageKeys::refreshToken);
  } catch (const std::exception&) {
    // The repository never raises: an unreadable store is a failure like any other.
    co_return failure(UnknownNetworkException());
  }
  // With no token stored the call ends here, before a request is made.
  if (!refresh) co_return failure(CustomMessageException(QStringLiteral("No refresh token found")));
  auto api = m_api;
  co_return co_await makeRestApiRequest(api->refreshToken(*refresh));
}

QCoro::Task<> AuthRepository::downloadPreparedDatabase(
    QString path, std::function<void(qint64, qint64)> onProgress) {
  auto download = m_fileDownload;
  // A failure here is raised to the caller, not returned as a result as in the two calls above.
  co_await download->downloadFile(std::move(path), std::move(onProgress));
}

}  // namespace kelvu
