#pragma once
// One link of an HTTP client's chain. Outgoing requests pass every interceptor in order before
// they are sent; a successful reply passes them in the same order; so does a failure, which an
// interceptor may instead resolve with a reply (the token refresh does).

#include <qcoro/qcorotask.h>

#include <variant>

#include "infrastructure/core/http/http_types.h"

namespace kelvu::http {

class HttpClient;

// What an error step decides: pass a (possibly changed) failure on, or resolve the call.
using ErrorOutcome = std::variant<HttpError, HttpResponse>;

class Interceptor {
 public:
  virtual ~Interceptor() = default;
  // Throwing here fails the call: the error passes the error steps like a transport error.
  virtual QCoro::Task<HttpRequest> onRequest(HttpRequest request) { co_return request; }
  virtual QCoro::Task<HttpResponse> onResponse(HttpResponse response) { co_return response; }
  virtual QCoro::Task<ErrorOutcome> onError(HttpError error) { co_return error; }
};

}  // namespace kelvu::http
