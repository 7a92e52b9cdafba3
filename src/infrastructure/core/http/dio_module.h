#pragma once
// Builds the HTTP clients of the server interface and registers the interface's classes.

#include <QString>
#include <memory>
#include <optional>

#include "core/injector.h"
#include "infrastructure/core/http/http_client.h"

namespace kelvu {

class DioModule {
 public:
  // A new client: the given base URL or the API endpoint setting, the time-out settings, and
  // the chain AppVersionInterceptor, TokenAndLangInterceptor, the request logger, the shared
  // AuthInterceptor and SystemErrorInterceptor. Takes the settings store and the
  // AuthInterceptor from the registry.
  static std::shared_ptr<http::HttpClient> createDio(std::optional<QString> baseUrl = {},
                                                     Injector& registry = appInjector());
};

// Registers the HTTP client factory, the AuthInterceptor, the account's service, repository
// and file download, the organisation data's service and repository, and the synchronisation's
// service, gate and repository. The settings store (StorageHelper) and the sign-in navigator
// are registered by their owners.
void registerApiModule(Injector& injector);

}  // namespace kelvu
