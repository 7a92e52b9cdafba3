#pragma once
// The shop's data (database, settings, cached receipt images) is readable by the account that
// runs the till only: files 0600, folders 0700. A file or folder found with wider modes, left by
// an older version or by hand, is narrowed once with one log line. On Windows the user profile's
// own access rules apply and these do nothing.

#include <QString>
#include <optional>

namespace kelvu {

// Creates the folder (with any missing parents) unless it exists, and makes sure that it is a
// real folder of this account that only this account can enter. Answers why it cannot be used,
// or nothing when it can.
std::optional<QString> ensureOwnerOnlyFolder(const QString& path);

// Narrows an existing file to its owner; a missing file is left missing. Answers why it could
// not be narrowed, or nothing.
std::optional<QString> narrowToOwner(const QString& path);

// Creates an empty owner-only file unless one exists, so that a library that creates files with
// wide modes finds it in place. Answers why it could not, or nothing.
std::optional<QString> createOwnerOnlyFile(const QString& path);

}  // namespace kelvu
