/*
 * Reads single members of a JSON object with a strict type check. Each optional reader asks
 * present() for the member, answers nullopt when there is none, and raises JsonReadError through
 * wrongType() on another type. No reader converts between JSON types, so the text "5" is not taken
 * as a number.
 */
#include "infrastructure/core/http/json_read.h"

#include "infrastructure/core/http/json_record.h"

#include <cmath>

namespace kelvu::http {

namespace {
[[noreturn]] void wrongType(const char* key, const char* expected) {
  throw JsonReadError(std::string("JSON member \"") + key + "\" is not " + expected);
}
// The caller supplies the slot because value() returns a copy; the returned pointer refers to that
// slot and is valid only as long as it lives.
const QJsonValue* present(const QJsonObject& object, const char* key, QJsonValue& slot) {
  slot = object.value(QLatin1String(key));
  return slot.isUndefined() || slot.isNull() ? nullptr : &slot;
}
}  // namespace

// The check comes first because toObject() would turn any other type into an empty object without
// an error.
QJsonObject requireObject(const QJsonValue& value, const char* what) {
  if (!value.isObject()) throw JsonReadError(std::string(what) + " is not a JSON object");
  return value.toObject();
}

QJsonArray requireArray(const QJsonValue& value, const char* what) {
  if (!value.isArray()) throw JsonReadError(std::string(what) + " is not a JSON list");
  return value.toArray();
}

std::optional<QString> optionalString(const QJsonObject& object, const char* key) {
  QJsonValue slot;
  const auto* v = present(object, key, slot);
  if (!v) return std::nullopt;
  if (!v->isString()) wrongType(key, "a text");
  return v->toString();
}

std::optional<double> optionalNumber(const QJsonObject& object, const char* key) {
  QJsonValue slot;
  const auto* v = present(object, key, slot);
  if (!v) return std::nullopt;
  if (!v->isDouble()) wrongType(key, "a number");
  return v->toDouble();
}

std::optional<qint64> optionalInt(const QJsonObject& object, const char* key) {
  const auto n = optionalNumber(object, key);
  if (!n) return std::nullopt;
  // The server may send any number where an integer is meant: its integer part counts, while
  // it is one.
  if (!isWholeNumberInRange(*n)) wrongType(key, "a whole number");
  // Converting a double outside the qint64 range is undefined, hence the range check before it.
  // 3.9 gives 3 and -3.9 gives -3.
  return static_cast<qint64>(std::trunc(*n));
}

std::optional<bool> optionalBool(const QJsonObject& object, const char* key) {
  QJsonValue slot;
  const auto* v = present(object, key, slot);
  if (!v) return std::nullopt;
  if (!v->isBool()) wrongType(key, "true or false");
  return v->toBool();
}

}  // namespace kelvu::http
