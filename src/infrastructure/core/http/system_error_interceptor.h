#pragma once
// The last link of every chain: decides which NetworkException a failure becomes, unless an
// earlier link already did (a failed token refresh gives its own). The caller's HttpException
// then carries it.

#include "infrastructure/core/http/interceptor.h"

namespace kelvu::http {

class SystemErrorInterceptor : public Interceptor {
 public:
  static NetworkFailure failureFor(const HttpError& error);
  QCoro::Task<ErrorOutcome> onError(HttpError error) override;
};

}  // namespace kelvu::http
