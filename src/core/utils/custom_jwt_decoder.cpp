#include "core/utils/custom_jwt_decoder.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kelvu {

QString CustomJwtDecoder::decodeUsername(const QString& token) {
  const QStringList parts = token.split(QLatin1Char('.'));
  if (parts.size() != 3) return {};
  const auto decoded = QByteArray::fromBase64Encoding(
      parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return {};
  QJsonParseError error;
  const QJsonDocument payload = QJsonDocument::fromJson(*decoded, &error);
  if (error.error != QJsonParseError::NoError || !payload.isObject()) return {};
  const QJsonValue username = payload.object().value(QStringLiteral("username"));
  return username.isString() ? username.toString() : QString();
}

}  // namespace kelvu
