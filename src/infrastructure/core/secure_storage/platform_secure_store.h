#pragma once
// Picks the secret store of the machine: the Windows credential store, or the desktop's Secret
// Service; a machine without one keeps its settings in an owner-only file.

#include <memory>

#include "core/storage/secure_store_backend.h"

namespace kelvu {

std::shared_ptr<SecureStoreBackend> createPlatformSecureStore();

}  // namespace kelvu
