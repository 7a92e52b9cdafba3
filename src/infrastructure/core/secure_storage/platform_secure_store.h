#pragma once
// The secret store of the machine: the Windows credential store; on Linux the desktop's Secret
// Service where it can keep the settings, and an owner-only file where it cannot.

#include <QString>
#include <memory>

#include "core/storage/secure_store_backend.h"

namespace kelvu {

// `settingsFile` is where a Linux till keeps its settings when the keyring cannot; empty for the
// application's data folder.
std::shared_ptr<SecureStoreBackend> createPlatformSecureStore(const QString& settingsFile = {});

}  // namespace kelvu
