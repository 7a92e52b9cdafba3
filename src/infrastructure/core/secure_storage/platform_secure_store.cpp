#include "infrastructure/core/secure_storage/platform_secure_store.h"

#include "core/logging.h"
#include "core/storage/secure_storage_service.h"
#include "infrastructure/core/secure_storage/file_secure_store.h"
#include "infrastructure/core/secure_storage/libsecret_secure_store.h"
#include "infrastructure/core/secure_storage/windows_credential_store.h"

namespace kelvu {

std::shared_ptr<SecureStoreBackend> createPlatformSecureStore() {
#ifdef _WIN32
  return std::make_shared<WindowsCredentialStore>();
#else
  const auto reason = LibsecretSecureStore::unavailableReason();
  if (!reason) return std::make_shared<LibsecretSecureStore>();
  auto file = std::make_shared<FileSecureStore>();
  devLog(QStringLiteral("System secret store unavailable (%1); settings are kept in %2")
             .arg(*reason, file->filePath()),
         SecureStorageService::kLogSource);
  return file;
#endif
}

}  // namespace kelvu
