#pragma once

#include <QString>
#include <exception>

namespace kelvu {

// The text of a caught error, for logs and failure states.
QString errorText(const std::exception_ptr& error);

// The message key of the error's cause when the user can be told it in their own language (a
// locked keyring, a damaged settings file), or an empty text for a cause that only the error's
// own text describes.
QString knownCauseKey(const std::exception_ptr& error);

}  // namespace kelvu
