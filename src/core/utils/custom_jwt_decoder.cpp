/*
 * Extracts the JSON claims from a token's middle part and answers questions about the account from
 * them. payloadOf does the parsing, and the other functions see an unreadable token as an empty
 * set of claims.
 */
#include "core/utils/custom_jwt_decoder.h"

#include <QJsonDocument>

namespace kelvu {

std::optional<QJsonObject> CustomJwtDecoder::payloadOf(const QString& token) {
  const QStringList parts = token.split(QLatin1Char('.'));
  if (parts.size() != 3) return std::nullopt;
  // Without the abort flag, illegal characters would be skipped and the rest decoded.
  const auto decoded = QByteArray::fromBase64Encoding(
      parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument payload = QJsonDocument::fromJson(*decoded, &error);
  if (error.error != QJsonParseError::NoError || !payload.isObject()) return std::nullopt;
  return payload.object();
}

QString CustomJwtDecoder::decodeUsername(const QString& token) {
  const QJsonValue username = decodePayload(token).value(QStringLiteral("username"));
  return username.isString() ? username.toString() : QString();
}

bool CustomJwtDecoder::sameAccount(const QString& known, const QString& other) {
  const QJsonObject knownClaims = decodePayload(known);
  const QJsonObject otherClaims = decodePayload(other);
  bool named = false;
  for (const auto* claim : {"user_id", "username"}) {
    const QJsonValue value = knownClaims.value(QLatin1String(claim));
    if (value.isUndefined() || value.isNull()) continue;
    // The comparison is one-sided and typed: a claim missing from the second token fails, one
    // missing from the first is skipped, and 7 differs from "7".
    if (otherClaims.value(QLatin1String(claim)) != value) return false;
    named = true;
  }
  return named;
}

}  // namespace kelvu
