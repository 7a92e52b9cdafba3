#pragma once
// Registry module of the secure settings store: builds the service over the machine's secret
// store and hands it out once it has loaded.

#include <qcoro/qcorotask.h>

#include <memory>

#include "core/storage/secure_storage_service.h"

namespace kelvu {

class SecureStorageModule {
 public:
  // The machine's store unless a test names another.
  explicit SecureStorageModule(SecureStorageService::BackendFactory makeBackend = {});

  QCoro::Task<std::shared_ptr<SecureStorageService>> secureStorageService();

 private:
  SecureStorageService::BackendFactory m_makeBackend;
};

}  // namespace kelvu
