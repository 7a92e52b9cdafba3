#include "infrastructure/core/http/token_and_lang_interceptor.h"

#include "infrastructure/core/http/auth_interceptor.h"

namespace kelvu::http {

QCoro::Task<HttpRequest> TokenAndLangInterceptor::onRequest(HttpRequest request) {
  // A failing store raises here; the client turns that into a failed call instead of a hang.
  const auto token = co_await m_store->getSecureString(QStringLiteral("accessToken"));
  const auto language = m_store->getString(QStringLiteral("language"));
  if (token && mayCarryToken(request) && !AuthInterceptor::keepsOwnToken(request, token))
    request.headers.set(QStringLiteral("authorization"), QStringLiteral("Bearer ") + *token);
  request.headers.set(QStringLiteral("accept-language"), language.value_or(QStringLiteral("ru")));
  co_return request;
}

}  // namespace kelvu::http
