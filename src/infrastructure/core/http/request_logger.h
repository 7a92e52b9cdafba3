#pragma once
// Writes requests, replies and failures to the log in a compact box. It never writes an
// authorization value, the bodies of the sign-in and token-refresh exchanges, or any member
// of a logged body that holds a password, a token or a PIN.

#include "infrastructure/core/http/interceptor.h"

namespace kelvu::http {

// True for the sign-in and token-refresh calls, whose bodies carry the password and tokens.
bool isCredentialExchange(const HttpRequest& request);
// A reply or request body as it may appear in a log line.
QString loggableBody(const HttpRequest& request, const QJsonValue& body);
QString loggableHeaderValue(const QString& name, const QString& value);

class RequestLogger : public Interceptor {
 public:
  static constexpr int kWidth = 90;
  QCoro::Task<HttpRequest> onRequest(HttpRequest request) override;
  QCoro::Task<HttpResponse> onResponse(HttpResponse response) override;
  QCoro::Task<ErrorOutcome> onError(HttpError error) override;
};

}  // namespace kelvu::http
