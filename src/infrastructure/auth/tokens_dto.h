#pragma once
// The server's reply to the sign-in and token-refresh calls.

#include <QJsonObject>
#include <optional>

#include "domain/authentication/tokens.h"

namespace kelvu {

struct TokensDto {
  std::optional<QString> refresh;
  std::optional<QString> access;

  // Raises http::JsonReadError for a body that is not an object or a member that is not text.
  static TokensDto fromJson(const QJsonValue& json);
  QJsonObject toJson() const;
  Tokens toDomain() const {
    return Tokens{refresh.value_or(QString()), access.value_or(QString())};
  }
  bool operator==(const TokensDto&) const = default;
};

}  // namespace kelvu
