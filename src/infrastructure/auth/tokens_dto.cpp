/*
 * Converts the token pair between its JSON object and optional strings.
 */
#include "infrastructure/auth/tokens_dto.h"

#include "infrastructure/core/http/json_read.h"

namespace kelvu {

TokensDto TokensDto::fromJson(const QJsonValue& json) {
  const auto object = http::requireObject(json, "The token reply");
  return TokensDto{http::optionalString(object, "refresh"), http::optionalString(object, "access")};
}

QJsonObject TokensDto::toJson() const {
  QJsonObject o;
  // A token that is not there is written as JSON null, so both keys are present in the object.
  o.insert(QStringLiteral("refresh"), refresh ? QJsonValue(*refresh) : QJsonValue());
  o.insert(QStringLiteral("access"), access ? QJsonValue(*access) : QJsonValue());
  return o;
}

}  // namespace kelvu
