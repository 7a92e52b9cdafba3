#pragma once
// JSON records described once by their list of keys. A record lists its fields in
// `static constexpr auto jsonFields()` as `jsonField("key", &Record::member)`; the reader and
// the writer below follow that list:
//   - a std::optional member may be absent or null; any other member is required;
//   - qint64 takes any JSON number, truncated towards zero; double any number; QString a
//     string; bool true or false; QDateTime an ISO-8601 text; a record an object; a QList an
//     array whose elements follow their own type;
//   - a value of another JSON type raises JsonReadError, and so does a missing required key;
//   - keys the record does not name are ignored.
// The writer writes every listed key, absent values as null.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>

#include "core/utils/iso_date_time.h"
#include "infrastructure/core/http/json_read.h"

namespace kelvu::http {

template <typename Record, typename Member>
struct JsonField {
  const char* key;
  Member Record::*member;
};

template <typename Record, typename Member>
constexpr JsonField<Record, Member> jsonField(const char* key, Member Record::*member) {
  return {key, member};
}

template <typename T>
concept JsonRecord = requires {
  T::jsonFields();
};

// The largest whole number a JSON number is read as: beyond it a double no longer converts to a
// qint64, and no id or count of the back office comes near it.
inline constexpr double kLargestWholeNumber = 9.2e18;
inline bool isWholeNumberInRange(double d) { return std::fabs(d) < kLargestWholeNumber; }

namespace json_detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

[[noreturn]] inline void fail(const char* key, const char* expected) {
  throw JsonReadError(std::string("JSON member \"") + key + "\" is not " + expected);
}

template <typename T>
void read(const QJsonValue& v, const char* key, T& out);
template <typename T>
QJsonValue write(const T& value);

template <JsonRecord R>
R readObject(const QJsonObject& object) {
  R record;
  std::apply(
      [&](const auto&... field) {
        (
            [&] {
              using Member = std::remove_cvref_t<decltype(record.*(field.member))>;
              const QJsonValue v = object.value(QLatin1String(field.key));
              if constexpr (!IsOptional<Member>::value) {
                if (v.isUndefined() || v.isNull())
                  throw JsonReadError(std::string("JSON member \"") + field.key + "\" is missing");
              }
              read(v, field.key, record.*(field.member));
            }(),
            ...);
      },
      R::jsonFields());
  return record;
}

template <typename T>
void read(const QJsonValue& v, const char* key, T& out) {
  if constexpr (IsOptional<T>::value) {
    if (v.isUndefined() || v.isNull()) {
      out.reset();
    } else {
      typename T::value_type inner{};
      read(v, key, inner);
      out = std::move(inner);
    }
  } else if constexpr (std::is_same_v<T, qint64>) {
    if (!v.isDouble() || !isWholeNumberInRange(v.toDouble())) fail(key, "a whole number");
    out = static_cast<qint64>(std::trunc(v.toDouble()));
  } else if constexpr (std::is_same_v<T, double>) {
    if (!v.isDouble()) fail(key, "a number");
    out = v.toDouble();
  } else if constexpr (std::is_same_v<T, QString>) {
    if (!v.isString()) fail(key, "a text");
    out = v.toString();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!v.isBool()) fail(key, "true or false");
    out = v.toBool();
  } else if constexpr (std::is_same_v<T, QDateTime>) {
    if (!v.isString()) fail(key, "a text");
    const auto parsed = parseIsoDateTime(v.toString());
    if (!parsed) fail(key, "an ISO-8601 date-time");
    out = *parsed;
  } else if constexpr (JsonRecord<T>) {
    if (!v.isObject()) fail(key, "an object");
    out = readObject<T>(v.toObject());
  } else {
    // QList<Item>
    if (!v.isArray()) fail(key, "a list");
    const auto array = v.toArray();
    out.clear();
    out.reserve(array.size());
    for (const auto& element : array) {
      typename T::value_type item{};
      read(element, key, item);
      out.append(std::move(item));
    }
  }
}

template <JsonRecord R>
QJsonObject writeObject(const R& record) {
  QJsonObject object;
  std::apply(
      [&](const auto&... field) {
        (object.insert(QLatin1String(field.key), write(record.*(field.member))), ...);
      },
      R::jsonFields());
  return object;
}

template <typename T>
QJsonValue write(const T& value) {
  if constexpr (IsOptional<T>::value) {
    return value ? write(*value) : QJsonValue(QJsonValue::Null);
  } else if constexpr (std::is_same_v<T, QDateTime>) {
    return QJsonValue(value.toString(Qt::ISODateWithMs));
  } else if constexpr (JsonRecord<T>) {
    return writeObject(value);
  } else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, double> ||
                       std::is_same_v<T, QString> || std::is_same_v<T, bool>) {
    return QJsonValue(value);
  } else {
    QJsonArray array;
    for (const auto& item : value) array.append(write(item));
    return array;
  }
}

}  // namespace json_detail

// Reads one record from a reply body or element; `what` names it in the error.
template <JsonRecord R>
R readJsonRecord(const QJsonValue& value, const char* what) {
  return json_detail::readObject<R>(requireObject(value, what));
}

// Reads a reply body that must be a list of records.
template <JsonRecord R>
QList<R> readJsonRecordList(const QJsonValue& value, const char* what) {
  QList<R> out;
  json_detail::read(QJsonValue(requireArray(value, what)), what, out);
  return out;
}

template <JsonRecord R>
QJsonObject writeJsonRecord(const R& record) {
  return json_detail::writeObject(record);
}

// fromJson and toJson for a record type, from its field list.
template <typename Derived>
struct JsonRecordMethods {
  static Derived fromJson(const QJsonValue& value) {
    return readJsonRecord<Derived>(value, Derived::kJsonName);
  }
  QJsonObject toJson() const { return writeJsonRecord(static_cast<const Derived&>(*this)); }
  bool operator==(const JsonRecordMethods&) const = default;
};

}  // namespace kelvu::http
