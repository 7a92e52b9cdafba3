#pragma once
// Keeps the access token usable without any caller knowing: puts a valid stored token on each
// request, answers a 401 by refreshing the token pair once for the whole process and repeats
// the failed request with the new token. When the back office refuses the refresh token, or no
// refresh is possible, the user is sent back to the account sign-in page; a refresh that the
// server or the network fails leaves the session as it is, and the request fails.

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>

#include "core/storage/storage_helper.h"
#include "domain/authentication/tokens.h"
#include "infrastructure/core/http/http_client.h"
#include "infrastructure/core/http/rest_api_request_capability.h"

namespace kelvu {
class AuthApiService;
}

namespace kelvu::http {

// Ends one token refresh; any number of requests wait on it.
class RefreshCompletion : public QObject {
  Q_OBJECT
 public:
  bool isDone() const { return m_done; }
  // Empty on success, else "Token refresh failed" or "New token invalid".
  const QString& failure() const { return m_failure; }
  // What failed a refresh that did not end the session: the waiting requests fail with it.
  const std::optional<NetworkFailure>& cause() const { return m_cause; }
  QCoro::Task<> wait();
  void complete(QString failure, std::optional<NetworkFailure> cause = std::nullopt);

 signals:
  void completed();

 private:
  bool m_done = false;
  QString m_failure;
  std::optional<NetworkFailure> m_cause;
};

class AuthInterceptor : public Interceptor, public RestApiRequestCapability {
 public:
  // What the steps take when they run: the settings store, the account's REST service, a new
  // HTTP client for a repeated request, and the way to the sign-in page.
  struct Dependencies {
    std::function<std::shared_ptr<StorageHelper>()> store;
    std::function<std::shared_ptr<AuthApiService>()> authApi;
    std::function<std::shared_ptr<HttpClient>()> newClient;
    std::function<void()> navigateToSignIn;
  };

  // Marks a request already repeated after a refresh: it is never repeated again.
  static constexpr const char* kRetriedKey = "kelvu.retriedAfterRefresh";

  explicit AuthInterceptor(Dependencies dependencies) : m_deps(std::move(dependencies)) {}

  QCoro::Task<HttpRequest> onRequest(HttpRequest request) override;
  QCoro::Task<ErrorOutcome> onError(HttpError error) override;

  // Present, not empty, a JWT payload with "exp", and `now` not after it. Never raises.
  static bool isValidAccessToken(const std::optional<QString>& token,
                                 const QDateTime& now = QDateTime::currentDateTimeUtc());

  // Whether a request keeps the bearer token its caller put on it rather than the stored one:
  // when the caller's is another token that has not run out and that no refresh replaced.
  // Signing in again after a lost session hands the new account's token to the calls made
  // before it is stored; the dead stored one, run out or refused by the server, would meet 401
  // and send the user back to the sign-in page. Every other caller hands the stored token
  // itself, possibly read before a refresh replaced it: the new one goes instead.
  static bool keepsOwnToken(const HttpRequest& request, const std::optional<QString>& stored,
                            const QDateTime& now = QDateTime::currentDateTimeUtc());
  // Whether a refresh of this process has replaced the token.
  static bool wasReplaced(const QString& token);

  // The process-wide refresh state (for tests and diagnostics).
  static bool isRefreshing();

 private:
  QCoro::Task<ErrorOutcome> refreshToken(HttpError error);
  // Stores the new pair; the access tokens it replaces (the stored one and the one `error`'s
  // request carried) are remembered as replaced.
  QCoro::Task<> storeNewTokens(const Tokens& tokens, const HttpRequest& failed);
  QCoro::Task<ErrorOutcome> retryRequestWithNewToken(HttpError error);
  ErrorOutcome handleTokenExpired(HttpError error);
  // A request whose refresh the server or the network failed ends with that failure, not its
  // 401: the caller is told the server cannot be reached, not that the session is over.
  static void failedBy(HttpError& error, const RefreshCompletion& completion);

  Dependencies m_deps;
};

}  // namespace kelvu::http
