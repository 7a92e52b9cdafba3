/*
 * Puts together the HTTP client with its interceptor chain and tells the injector how to build the
 * classes that use it. Each call of createDio copies the address and time-outs from
 * ApiConfig::current() into a new client, but takes the AuthInterceptor from the registry. The
 * recipes in registerApiModule run later, when something asks for a class, so the settings store
 * and the sign-in navigator may be registered after it. The lambdas hold the injector by
 * reference, so it must outlive them and the clients built from it.
 */
#include "infrastructure/core/http/dio_module.h"

#include "core/logging.h"
#include "domain/authentication/sign_in_navigator.h"
#include "domain/core/device_network.h"
#include "infrastructure/auth/auth_api_service.h"
#include "infrastructure/auth/auth_repository.h"
#include "infrastructure/auth/dio_streaming_service.h"
#include "infrastructure/auth/file_download_service.h"
#include "infrastructure/core/http/api_config.h"
#include "infrastructure/core/http/app_version_interceptor.h"
#include "infrastructure/core/http/auth_interceptor.h"
#include "infrastructure/core/http/request_logger.h"
#include "infrastructure/core/http/system_error_interceptor.h"
#include "infrastructure/core/http/token_and_lang_interceptor.h"
#include "infrastructure/organizations/organizations_module.h"
#include "infrastructure/sync/sync_module.h"

namespace kelvu {

std::shared_ptr<http::HttpClient> DioModule::createDio(std::optional<QString> baseUrl,
                                                       Injector& registry) {
  const auto& config = http::ApiConfig::current();
  http::HttpClientOptions options;
  options.baseUrl = baseUrl.value_or(config.apiEndpoint);
  options.connectTimeout = config.connectTimeout;
  options.receiveTimeout = config.receiveTimeout;
  options.sendTimeout = config.sendTimeout;
  // HttpClient walks this list front to back for errors as well as for requests. AuthInterceptor
  // therefore gets a failure before SystemErrorInterceptor, and a 401 it turns into a response
  // never reaches the latter.
  std::vector<std::shared_ptr<http::Interceptor>> chain{
      std::make_shared<http::AppVersionInterceptor>(),
      std::make_shared<http::TokenAndLangInterceptor>(registry.get<StorageHelper>()),
      std::make_shared<http::RequestLogger>(),
      registry.get<http::AuthInterceptor>(),
      std::make_shared<http::SystemErrorInterceptor>([&registry] {
        // Looked up at the moment of the call, so a DeviceNetwork registered after this client
        // still counts; with none registered the device is taken as online.
        return registry.isRegistered<DeviceNetwork>() && registry.get<DeviceNetwork>()->offline();
      }),
  };
  return std::make_shared<http::HttpClient>(std::move(options), std::move(chain));
}

void registerApiModule(Injector& injector) {
  const QStringList envs{QStringLiteral("dTest"), QStringLiteral("dProd"),
                         QStringLiteral("production")};
  injector.registerFactoryParam<http::HttpClient, QString>(
      [&injector](std::optional<QString> baseUrl) {
        return DioModule::createDio(std::move(baseUrl), injector);
      },
      envs);

  injector.registerLazySingleton<http::AuthInterceptor>([&injector] {
    // These stay functions because the classes need each other: AuthApiService takes an
    // HttpClient, and building one takes this interceptor. Fetching them here would ask for the
    // AuthInterceptor while it is still being built.
    http::AuthInterceptor::Dependencies deps;
    deps.store = [&injector] { return injector.get<StorageHelper>(); };
    deps.authApi = [&injector] { return injector.get<AuthApiService>(); };
    deps.newClient = [&injector] { return injector.get<http::HttpClient>(); };
    deps.navigateToSignIn = [&injector] {
      // Without a navigator a lost session is only logged, and the user stays on the current page.
      if (injector.isRegistered<ISignInNavigator>())
        injector.get<ISignInNavigator>()->replaceWithSignIn();
      else
        devLogError(QStringLiteral("No sign-in navigator is registered"),
                    QStringLiteral("AuthInterceptor"));
    };
    return std::make_shared<http::AuthInterceptor>(std::move(deps));
  });

  injector.registerLazySingleton<AuthApiService>(
      [&injector] { return std::make_shared<AuthApiService>(injector.get<http::HttpClient>()); });
  injector.registerFactory<IAuthRemoteRepository>([&injector] {
    return std::make_shared<AuthRepository>(injector.get<FileDownloadService>(),
                                            injector.get<AuthApiService>(),
                                            injector.get<StorageHelper>());
  });
  injector.registerFactory<FileDownloadService>([&injector] {
    return std::make_shared<FileDownloadService>(injector.get<http::HttpClient>());
  });
  injector.registerLazySingleton<DioStreamingService>([&injector] {
    return std::make_shared<DioStreamingService>(injector.get<http::HttpClient>());
  });
  registerOrganizationsApi(injector);
  registerSyncApi(injector);
}

}  // namespace kelvu
