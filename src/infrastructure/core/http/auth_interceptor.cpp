#include "infrastructure/core/http/auth_interceptor.h"

#include <qcoro/qcorosignal.h>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "core/error_text.h"
#include "core/logging.h"
#include "infrastructure/auth/auth_api_service.h"

namespace kelvu::http {

namespace {

const QString kSource = QStringLiteral("AuthInterceptor");
const QString kAccessToken = QStringLiteral("accessToken");
const QString kRefreshToken = QStringLiteral("refreshToken");
const QString kRefreshFailed = QStringLiteral("Token refresh failed");
const QString kNewTokenInvalid = QStringLiteral("New token invalid");

void log(const QString& message) { devLog(message, kSource); }

// How many replaced access tokens are remembered: one refresh an hour for days.
constexpr qsizetype kReplacedKept = 64;

// One refresh state for every client of the process. Only the UI thread touches it.
struct RefreshState {
  bool inProgress = false;
  std::shared_ptr<RefreshCompletion> completion;
  // Digests of the access tokens refreshes replaced, oldest first: a request that still carries
  // one goes with the stored token, and its 401 asks for no refresh of its own.
  QList<QByteArray> replaced;
};
RefreshState& state() {
  static RefreshState s;
  return s;
}

QByteArray digestOf(const QString& token) {
  return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

// The bearer token a request carries, if any.
std::optional<QString> bearerOf(const HttpRequest& request) {
  const auto header = request.headers.value(QStringLiteral("authorization"));
  const QString bearer = QStringLiteral("Bearer ");
  if (!header || !header->startsWith(bearer)) return std::nullopt;
  return header->mid(bearer.size());
}

void remember(const std::optional<QString>& replaced, const QString& now) {
  if (!replaced || replaced->isEmpty() || *replaced == now) return;
  auto& list = state().replaced;
  const QByteArray digest = digestOf(*replaced);
  if (list.contains(digest)) return;
  list.append(digest);
  while (list.size() > kReplacedKept) list.removeFirst();
}

bool isRefreshCall(const HttpRequest& request) {
  return request.path.contains(QLatin1String("/account/token-refresh/"));
}

// A 401 answer to a sign-in refuses the user name and password typed; it says nothing about
// the stored session, which must not be renewed or ended for it.
bool isSignInCall(const HttpRequest& request) {
  return request.path.contains(QLatin1String("/account/login/"));
}

// The expiry of a JWT, from its payload; throws with a reason when the format is wrong.
qint64 expiryOf(const QString& token) {
  const auto parts = token.split(QLatin1Char('.'));
  if (parts.size() != 3) throw std::runtime_error("a token has three parts");
  const auto decoded = QByteArray::fromBase64Encoding(
      parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw std::runtime_error("the payload is not base64url");
  QJsonParseError parseError;
  const auto doc = QJsonDocument::fromJson(*decoded, &parseError);
  if (!doc.isObject()) throw std::runtime_error("the payload is not a JSON object");
  const auto exp = doc.object().value(QLatin1String("exp"));
  if (!exp.isDouble()) throw std::runtime_error("the payload has no \"exp\" claim");
  return static_cast<qint64>(exp.toDouble());
}

// The request's 401, told as the session's end.
SessionEndedException sessionEnded(const HttpError& error) {
  if (!error.response) return SessionEndedException();
  return SessionEndedException(error.response->data, error.response->statusCode);
}

// Whether the back office answered the refresh by refusing the refresh token itself: a 4xx
// but the two that ask to come back later. A 5xx, a time-out, a dropped connection or an
// answer that cannot be read is the server or the network failing; the session still holds.
bool refusesRefreshToken(const NetworkFailure& failure) {
  const auto* refused = failure.as<BadRequestException>();
  if (!refused || !refused->status()) return false;
  const int status = *refused->status();
  return status >= 400 && status < 500 && status != 408 && status != 429;
}

}  // namespace

QCoro::Task<> RefreshCompletion::wait() {
  if (m_done) co_return;
  co_await qCoro(this, &RefreshCompletion::completed);
}

void RefreshCompletion::complete(QString failure, std::optional<NetworkFailure> cause) {
  if (m_done) return;
  m_done = true;
  m_failure = std::move(failure);
  m_cause = std::move(cause);
  emit completed();
}

void AuthInterceptor::failedBy(HttpError& error, const RefreshCompletion& completion) {
  if (completion.cause()) error.failure = *completion.cause();
}

bool AuthInterceptor::isRefreshing() { return state().inProgress; }

bool AuthInterceptor::isValidAccessToken(const std::optional<QString>& token,
                                         const QDateTime& now) {
  if (!token || token->isEmpty()) return false;
  try {
    const qint64 exp = expiryOf(*token);
    return now.toMSecsSinceEpoch() <= exp * 1000;
  } catch (const std::exception& e) {
    // The reason only: never the token or a part of it.
    log(QStringLiteral("Invalid token format: ") + QString::fromUtf8(e.what()));
    return false;
  }
}

bool AuthInterceptor::wasReplaced(const QString& token) {
  return state().replaced.contains(digestOf(token));
}

bool AuthInterceptor::keepsOwnToken(const HttpRequest& request,
                                    const std::optional<QString>& stored, const QDateTime& now) {
  const auto own = bearerOf(request);
  if (!own) return false;
  return isValidAccessToken(*own, now) && *own != stored.value_or(QString()) && !wasReplaced(*own);
}

QCoro::Task<HttpRequest> AuthInterceptor::onRequest(HttpRequest request) {
  // The refresh call never waits for itself, and no token goes to another host.
  if (isRefreshCall(request) || !mayCarryToken(request)) co_return request;
  auto store = m_deps.store();
  auto token = co_await store->getSecureString(kAccessToken);
  if (isValidAccessToken(token)) {
    log(QStringLiteral("Access token is valid"));
    if (!keepsOwnToken(request, token))
      request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
    co_return request;
  }
  if (state().inProgress && state().completion) {
    log(QStringLiteral("Waiting for token refresh to complete"));
    auto completion = state().completion;
    co_await completion->wait();
    if (completion->failure().isEmpty()) {
      token = co_await store->getSecureString(kAccessToken);
      if (isValidAccessToken(token))
        request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
    } else {
      log(QStringLiteral("Error while waiting for token refresh: ") + completion->failure());
    }
  }
  co_return request;
}

QCoro::Task<ErrorOutcome> AuthInterceptor::onError(HttpError error) {
  if (!error.response || error.response->statusCode != 401) co_return error;
  // A 401 from another host says nothing about our tokens.
  if (!mayCarryToken(error.request) || isSignInCall(error.request)) co_return error;
  const bool refreshCall = isRefreshCall(error.request);
  log(QStringLiteral("401 error on ") +
      (refreshCall ? QStringLiteral("refresh token") : QStringLiteral("regular")) +
      QStringLiteral(" request"));
  if (refreshCall) co_return handleTokenExpired(std::move(error));
  // A repeated request that meets 401 again ends with the first failure.
  if (error.request.extra.contains(QLatin1String(kRetriedKey))) co_return error;
  if (state().inProgress && state().completion) {
    auto completion = state().completion;
    co_await completion->wait();
    if (!completion->failure().isEmpty()) {
      failedBy(error, *completion);
      co_return error;
    }
    co_return co_await retryRequestWithNewToken(std::move(error));
  }
  // Sent with a token a refresh has replaced since: that refresh serves it too.
  if (const auto sentWith = bearerOf(error.request); sentWith && wasReplaced(*sentWith)) {
    log(QStringLiteral("The request went with a replaced token"));
    co_return co_await retryRequestWithNewToken(std::move(error));
  }
  co_return co_await refreshToken(std::move(error));
}

QCoro::Task<ErrorOutcome> AuthInterceptor::refreshToken(HttpError error) {
  // The flag is set before the first wait, so a second 401 arriving while the refresh token is
  // read joins this refresh instead of starting its own.
  auto completion = std::make_shared<RefreshCompletion>();
  state().inProgress = true;
  state().completion = completion;
  // Clears the flag before the waiters wake, and always answers them.
  auto finish = [completion](const QString& failure,
                             std::optional<NetworkFailure> cause = std::nullopt) {
    if (state().completion == completion) state().inProgress = false;
    completion->complete(failure, std::move(cause));
  };

  std::optional<QString> refresh;
  try {
    refresh = co_await m_deps.store()->getSecureString(kRefreshToken);
  } catch (...) {
    log(QStringLiteral("Token refresh failed: the settings store failed: ") +
        errorText(std::current_exception()));
    finish(kRefreshFailed);
    co_return error;
  }
  if (!refresh || refresh->isEmpty()) {
    finish(kRefreshFailed, sessionEnded(error));
    co_return handleTokenExpired(std::move(error));
  }

  log(QStringLiteral("Starting token refresh"));
  std::optional<NetworkResult<Tokens>> result;
  try {
    result.emplace(co_await makeRestApiRequest(m_deps.authApi()->refreshToken(*refresh)));
  } catch (...) {
    result.emplace(failure(UnknownNetworkException()));
  }
  if (result->hasError()) {
    if (!refusesRefreshToken(result->error())) {
      // Not an ended session: the request fails with what failed the refresh, and the next
      // 401 tries the refresh again.
      log(QStringLiteral("Token refresh failed, the session is kept: ") +
          result->error().typeName());
      finish(kRefreshFailed, result->error());
      failedBy(error, *completion);
      co_return error;
    }
    finish(kRefreshFailed, sessionEnded(error));
    co_return handleTokenExpired(std::move(error));
  }
  const Tokens tokens = result->value();
  if (!isValidAccessToken(tokens.access)) {
    finish(kNewTokenInvalid, sessionEnded(error));
    co_return handleTokenExpired(std::move(error));
  }
  try {
    co_await storeNewTokens(tokens, error.request);
  } catch (...) {
    log(QStringLiteral("Token refresh failed: the new tokens could not be stored: ") +
        errorText(std::current_exception()));
    finish(kRefreshFailed);
    co_return error;
  }
  finish(QString());
  co_return co_await retryRequestWithNewToken(std::move(error));
}

QCoro::Task<> AuthInterceptor::storeNewTokens(const Tokens& tokens, const HttpRequest& failed) {
  auto store = m_deps.store();
  const auto before = co_await store->getSecureString(kAccessToken);
  // A server that keeps its refresh tokens answers without one; the stored one still holds,
  // and an empty one would end the session at the next expiry. A new pair is stored in one
  // write: a refresh token the server has replaced is of no use beside the new access token.
  QList<StorageHelper::Setting> pair{{kAccessToken, tokens.access}};
  if (!tokens.refresh.isEmpty()) pair.append({kRefreshToken, tokens.refresh});
  co_await store->writeTogether(std::move(pair));
  remember(before, tokens.access);
  remember(bearerOf(failed), tokens.access);
  log(QStringLiteral("New tokens stored"));
}

QCoro::Task<ErrorOutcome> AuthInterceptor::retryRequestWithNewToken(HttpError error) {
  std::optional<HttpError> repeated;
  try {
    auto client = m_deps.newClient();
    const auto token = co_await m_deps.store()->getSecureString(kAccessToken);
    log(QStringLiteral("Retrying original request with new token"));
    HttpRequest request = error.request;
    request.headers.set(QStringLiteral("Authorization"),
                        QStringLiteral("Bearer ") + token.value_or(QString()));
    request.extra.insert(QLatin1String(kRetriedKey), true);
    co_return co_await client->fetch(std::move(request));
  } catch (const HttpException& e) {
    log(QStringLiteral("Retry failed: ") + QString::fromUtf8(e.what()));
    // The back office's answer to the request as repeated, or what kept it from answering, is
    // what the caller is told: a refusal of the records it carried, a server error. The 401
    // before it is no longer the request's fate.
    if (e.error().failure) repeated = e.error();
  } catch (...) {
    log(QStringLiteral("Retry failed: ") + errorText(std::current_exception()));
  }
  co_return repeated.value_or(std::move(error));
}

ErrorOutcome AuthInterceptor::handleTokenExpired(HttpError error) {
  log(QStringLiteral("Token expired, navigating to login"));
  error.failure = sessionEnded(error);
  if (auto navigate = m_deps.navigateToSignIn)
    QTimer::singleShot(0, [navigate = std::move(navigate)] { navigate(); });
  return error;
}

}  // namespace kelvu::http

#include "moc_auth_interceptor.cpp"
