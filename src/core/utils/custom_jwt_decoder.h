#pragma once
// Reads the user name from an access token for display only: the signature is not checked, so
// nothing here may be trusted for a decision.

#include <QString>

namespace kelvu {

class CustomJwtDecoder {
 public:
  // The payload's "username" claim when it is a text; the empty text for anything else.
  static QString decodeUsername(const QString& token);
};

}  // namespace kelvu
