#pragma once
// Reading the server's JSON records. A member of the wrong type raises JsonReadError, which
// the request wrapper turns into UnreadableAnswerException.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <stdexcept>

namespace kelvu::http {

class JsonReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The reply body as an object; anything else (a list, text, no body) raises.
QJsonObject requireObject(const QJsonValue& value, const char* what);
QJsonArray requireArray(const QJsonValue& value, const char* what);

// A member that may be absent or null; present with another type raises.
std::optional<QString> optionalString(const QJsonObject& object, const char* key);
std::optional<double> optionalNumber(const QJsonObject& object, const char* key);
// Any number, truncated towards zero.
std::optional<qint64> optionalInt(const QJsonObject& object, const char* key);
std::optional<bool> optionalBool(const QJsonObject& object, const char* key);

}  // namespace kelvu::http
