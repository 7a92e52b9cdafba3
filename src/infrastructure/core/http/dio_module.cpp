#include "infrastructure/core/http/dio_module.h"

#include "core/logging.h"
#include "domain/authentication/sign_in_navigator.h"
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

namespace kelvu {

std::shared_ptr<http::HttpClient> DioModule::createDio(std::optional<QString> baseUrl) {
  const auto& config = http::ApiConfig::current();
  http::HttpClientOptions options;
  options.baseUrl = baseUrl.value_or(config.apiEndpoint);
  options.connectTimeout = config.connectTimeout;
  options.receiveTimeout = config.receiveTimeout;
  options.sendTimeout = config.sendTimeout;
  auto& registry = getIt();
  std::vector<std::shared_ptr<http::Interceptor>> chain{
      std::make_shared<http::AppVersionInterceptor>(),
      std::make_shared<http::TokenAndLangInterceptor>(registry.get<StorageHelper>()),
      std::make_shared<http::RequestLogger>(),
      registry.get<http::AuthInterceptor>(),
      std::make_shared<http::SystemErrorInterceptor>(),
  };
  return std::make_shared<http::HttpClient>(std::move(options), std::move(chain));
}

void registerApiModule(Injector& injector) {
  const QStringList envs{QStringLiteral("dTest"), QStringLiteral("dProd"),
                         QStringLiteral("production")};
  injector.registerFactoryParam<http::HttpClient, QString>(
      [](std::optional<QString> baseUrl) { return DioModule::createDio(std::move(baseUrl)); },
      envs);

  injector.registerLazySingleton<http::AuthInterceptor>([] {
    http::AuthInterceptor::Dependencies deps;
    deps.store = [] { return getIt().get<StorageHelper>(); };
    deps.authApi = [] { return getIt().get<AuthApiService>(); };
    deps.newClient = [] { return getIt().get<http::HttpClient>(); };
    deps.navigateToSignIn = [] {
      if (getIt().isRegistered<ISignInNavigator>())
        getIt().get<ISignInNavigator>()->replaceWithSignIn();
      else
        devLogError(QStringLiteral("No sign-in navigator is registered"),
                    QStringLiteral("AuthInterceptor"));
    };
    return std::make_shared<http::AuthInterceptor>(std::move(deps));
  });

  injector.registerLazySingleton<AuthApiService>(
      [] { return std::make_shared<AuthApiService>(getIt().get<http::HttpClient>()); });
  injector.registerFactory<IAuthRemoteRepository>([] {
    return std::make_shared<AuthRepository>(getIt().get<FileDownloadService>(),
                                            getIt().get<AuthApiService>(),
                                            getIt().get<StorageHelper>());
  });
  injector.registerFactory<FileDownloadService>(
      [] { return std::make_shared<FileDownloadService>(getIt().get<http::HttpClient>()); });
  injector.registerLazySingleton<DioStreamingService>(
      [] { return std::make_shared<DioStreamingService>(getIt().get<http::HttpClient>()); });
}

}  // namespace kelvu
