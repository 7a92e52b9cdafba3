/*
 * Turns a stored exception into its own message or into a message key, by rethrowing it and
 * sorting it by type in the catch clauses.
 */
#include "core/error_text.h"

#include <stdexcept>

#include "core/storage/secure_store_backend.h"

namespace kelvu {

QString errorText(const std::exception_ptr& error) {
  try {
    // The pointer must hold an exception; rethrowing a null one is undefined behaviour.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

QString knownCauseKey(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const SecureStoreError& e) {
    switch (e.kind()) {
      case SecureStoreError::Kind::Locked:
        return QStringLiteral("causeSettingsStoreLocked");
      case SecureStoreError::Kind::Store:
        return QStringLiteral("causeSettingsStoreUnavailable");
      case SecureStoreError::Kind::FileUnreadable:
        return QStringLiteral("causeSettingsFileUnreadable");
      case SecureStoreError::Kind::FileDamaged:
        return QStringLiteral("causeSettingsFileDamaged");
    }
  } catch (...) {
  }
  // Reached by errors of other types, which the catch-all above swallows.
  return {};
}

}  // namespace kelvu
