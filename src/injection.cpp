#include "injection.h"

#include "core/storage/storage_helper.h"
#include "infrastructure/core/http/dio_module.h"
#include "infrastructure/core/secure_storage_module.h"
#include "infrastructure/datasources/app_database.h"
#include "infrastructure/datasources/migrations/schema_migrations.h"

namespace kelvu {

QCoro::Task<> configureInjection(Injector& injector,
                                 SecureStorageService::BackendFactory secureStore) {
  injector.setEnvironment(QStringLiteral("production"));
  SecureStorageModule secureStorageModule(std::move(secureStore));
  // Each feature registers its classes here, in the order of the registry table.

  // The secret store client itself, for the few that write to it past the settings layer.
  injector.registerFactory<SecureStoreBackend>(
      [&injector] { return injector.get<SecureStorageService>()->backend(); });
  co_await injector.registerSingletonAsync<SecureStorageService>(
      [&secureStorageModule] { return secureStorageModule.secureStorageService(); });

  injector.registerLazySingleton<StorageHelper>([&injector] {
    return std::make_shared<StorageHelper>(injector.get<SecureStorageService>());
  });

  injector.registerLazySingleton<AppDatabase>([&injector] {
    AppDatabaseOptions options;
    options.passphrase = databasePassphrase(*injector.get<StorageHelper>());
    options.schema =
        db::appSchemaHooks({db::migrationSyncRequester(injector.get<StorageHelper>())});
    return std::make_shared<AppDatabase>(std::move(options));
  });

  registerApiModule(injector);
}

}  // namespace kelvu
