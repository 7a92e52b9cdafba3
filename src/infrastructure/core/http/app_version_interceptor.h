#pragma once
// Adds "app-version", "app-build" and "app-full-version" to every request. The version is read
// once per process, on the first request of any client.

#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "infrastructure/core/http/interceptor.h"

namespace kelvu::http {

class AppVersionInterceptor : public Interceptor {
 public:
  static constexpr const char* kFallbackVersion = "0.1.8";
  static constexpr const char* kFallbackBuild = "16";

  // Asks the platform for (version, build); throws when it cannot tell.
  using PlatformReader = std::function<QCoro::Task<std::pair<QString, QString>>()>;
  static void setPlatformReader(PlatformReader reader);
  // Forgets the version read so far (tests only).
  static void resetRecord();

  QCoro::Task<HttpRequest> onRequest(HttpRequest request) override;
};

}  // namespace kelvu::http
