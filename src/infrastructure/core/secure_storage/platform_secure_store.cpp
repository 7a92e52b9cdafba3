/*
 * Chooses the settings backend: the platform is fixed at compile time, while outside Windows a
 * probe at run time decides whether a keyring store is built beside the file store.
 */
#include "infrastructure/core/secure_storage/platform_secure_store.h"

#include "infrastructure/core/secure_storage/file_secure_store.h"
#include "infrastructure/core/secure_storage/keyring_or_file_store.h"
#include "infrastructure/core/secure_storage/libsecret_secure_store.h"
#include "infrastructure/core/secure_storage/windows_credential_store.h"

namespace kelvu {

std::shared_ptr<SecureStoreBackend> createPlatformSecureStore(const QString& settingsFile) {
#ifdef _WIN32
  Q_UNUSED(settingsFile);
  return std::make_shared<WindowsCredentialStore>();
#else
  const auto reason = LibsecretSecureStore::unavailableReason();
  std::shared_ptr<SecureStoreBackend> keyring;
  if (!reason) keyring = std::make_shared<LibsecretSecureStore>();
  // A null keyring goes with the probe's reason, a usable one with an empty reason; the file store
  // is made in both cases.
  return std::make_shared<KeyringOrFileStore>(
      keyring, reason.value_or(QString()),
      std::make_shared<FileSecureStore>(settingsFile.isEmpty() ? FileSecureStore::defaultPath()
                                                               : settingsFile));
#endif
}

}  // namespace kelvu
