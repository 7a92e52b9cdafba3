#pragma once
// Reads the claims of an access token. The signature is not checked, so a claim is only as
// trustworthy as the way the token arrived: shown to the user, or compared between tokens that
// this terminal received from the server itself.

#include <QJsonObject>
#include <QString>
#include <optional>

namespace kelvu {

class CustomJwtDecoder {
 public:
  // The payload's claims; none for anything that is not three dot-separated parts whose middle
  // one is base64url-encoded JSON object text.
  static std::optional<QJsonObject> payloadOf(const QString& token);
  // The payload's claims; empty for anything that is not a token with a JSON object payload.
  static QJsonObject decodePayload(const QString& token) {
    return payloadOf(token).value_or(QJsonObject());
  }
  // The payload's "username" claim when it is a text; the empty text for anything else.
  static QString decodeUsername(const QString& token);
  // Whether both tokens name the same account: every account claim ("user_id", "username") of
  // the first is present in the second with the same value, and the first has at least one.
  static bool sameAccount(const QString& known, const QString& other);
};

}  // namespace kelvu
