/*
 * Each call builds a new service from the stored factory and returns it only once initialize has
 * finished; a failure there reaches the awaiting caller instead.
 */
#include "infrastructure/core/secure_storage_module.h"

#include "infrastructure/core/secure_storage/platform_secure_store.h"

namespace kelvu {

// An empty factory selects the platform store.
SecureStorageModule::SecureStorageModule(SecureStorageService::BackendFactory makeBackend)
    : m_makeBackend(makeBackend ? std::move(makeBackend)
                                : [] { return createPlatformSecureStore(); }) {}

QCoro::Task<std::shared_ptr<SecureStorageService>> SecureStorageModule::secureStorageService() {
  auto service = std::make_shared<SecureStorageService>(m_makeBackend);
  co_await service->initialize();
  co_return service;
}

}  // namespace kelvu
