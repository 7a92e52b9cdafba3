#pragma once
// The last link of every chain: decides which NetworkException a failure becomes, unless an
// earlier link already did (a failed token refresh gives its own). The caller's HttpException
// then carries it. The cause is decided here, once, so that every screen tells one cause in
// the same words: no network on the device, a server out of reach, a silent server, an answer
// that could not be read.

#include <functional>

#include "infrastructure/core/http/interceptor.h"

namespace kelvu::http {

class SystemErrorInterceptor : public Interceptor {
 public:
  // `deviceOffline`: whether the device says it has no network at all, asked when a failure
  // comes; none: it never says so.
  explicit SystemErrorInterceptor(std::function<bool()> deviceOffline = {})
      : m_deviceOffline(std::move(deviceOffline)) {}

  static NetworkFailure failureFor(const HttpError& error, bool deviceOffline = false);
  QCoro::Task<ErrorOutcome> onError(HttpError error) override;

 private:
  std::function<bool()> m_deviceOffline;
};

}  // namespace kelvu::http
