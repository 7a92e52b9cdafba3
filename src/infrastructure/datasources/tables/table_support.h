#pragma once
// What every generated table, row class and change set is built from: column metadata, the
// CREATE statement, conversions between field values and bound SQL values, and the
// absent-or-value wrapper of change sets.

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <concepts>
#include <optional>
#include <utility>
#include <vector>

#include "core/value_text.h"
#include "domain/core/local_failure_exception.h"
#include "infrastructure/datasources/connection.h"

namespace kelvu::db {

enum class ColumnKind { Integer, Text, Real, Boolean, DateTime };

// A value the program computes for an insert that leaves the column out; not in the schema.
enum class ClientDefault { None, Uuid, Now };

struct ColumnInfo {
  QString name;   // snake_case, as in SQL
  QString field;  // lowerCamelCase, as in the row class and JSON
  ColumnKind kind = ColumnKind::Integer;
  bool nullable = false;
  QString sqlDefault;  // literal of a constant default, empty when there is none
  ClientDefault clientDefault = ClientDefault::None;
  QString constraint;   // "PRIMARY KEY AUTOINCREMENT" or a REFERENCES clause
  bool secret = false;  // kept out of text forms

  bool autoIncrement() const { return constraint == QLatin1String("PRIMARY KEY AUTOINCREMENT"); }
  bool hasSqlDefault() const { return !sqlDefault.isEmpty(); }
  // Must be named by every insert.
  bool required() const {
    return !nullable && !hasSqlDefault() && clientDefault == ClientDefault::None &&
           !autoIncrement();
  }
  QString sqlType() const;
  // "\"name\" TYPE NOT NULL DEFAULT x CHECK (...)", as in CREATE TABLE and ADD COLUMN.
  QString definitionSql() const;
};

struct TableInfo {
  QString name;
  QString rowClass;
  QString companionClass;  // empty for tables written only by hand-written SQL
  QList<ColumnInfo> columns;
  QList<QStringList> uniqueKeys;

  bool hasAutoIncrement() const;
  const ColumnInfo* column(const QString& name) const;
  QStringList columnNames() const;
  // The CREATE TABLE statement; `asName` gives it another name (the copy of a rebuild).
  QString createSql(const QString& asName = {}) const;
};

struct IndexInfo {
  QString field;  // idxClientsBarcodeId
  QString name;   // idx_clients_barcode_id
  QString table;
  QString createSql;
};

// "name" with embedded quotes doubled.
QString quoteIdentifier(const QString& name);

// Raised before any SQL is sent when a row or change set cannot be written as it stands.
// Names the column, never its value.
class InvalidDataException : public LocalFailureException {
 public:
  using LocalFailureException::LocalFailureException;
};

// Columns to bind, in column order: the result of toColumns() of rows and change sets.
class ColumnValues {
 public:
  struct Entry {
    QString name;
    QVariant value;
    bool operator==(const Entry&) const = default;
  };

  void add(const QString& name, const QVariant& value) { m_entries.append({name, value}); }
  bool contains(const QString& name) const;
  QVariant value(const QString& name) const;
  QStringList names() const;
  QVariantList values() const;
  qsizetype size() const { return m_entries.size(); }
  bool isEmpty() const { return m_entries.isEmpty(); }
  auto begin() const { return m_entries.begin(); }
  auto end() const { return m_entries.end(); }
  bool operator==(const ColumnValues&) const = default;

 private:
  QList<Entry> m_entries;
};

// Field value -> bound SQL value (NULL is an invalid QVariant).
inline QVariant toSql(qint64 v) { return QVariant::fromValue(v); }
inline QVariant toSql(double v) { return QVariant(v); }
inline QVariant toSql(bool v) { return QVariant::fromValue<qint64>(v ? 1 : 0); }
// A null QString is the empty text: some bindings turn a null string into SQL NULL.
inline QVariant toSql(const QString& v) { return v.isNull() ? QVariant(QStringLiteral("")) : v; }
// Whole seconds since the epoch; the fraction of a second is dropped. An invalid date-time is
// NULL, which a non-nullable column then refuses.
inline QVariant toSql(const QDateTime& v) {
  return v.isValid() ? QVariant::fromValue<qint64>(v.toSecsSinceEpoch()) : QVariant();
}
template <typename T>
QVariant toSql(const std::optional<T>& v) {
  return v ? toSql(*v) : QVariant();
}

inline bool isSqlNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Bound SQL value -> field value. A NULL for a non-optional field raises.
template <typename T>
struct SqlReader;

template <>
struct SqlReader<qint64> {
  static qint64 read(const QVariant& v) { return v.toLongLong(); }
};
template <>
struct SqlReader<double> {
  static double read(const QVariant& v) { return v.toDouble(); }
};
template <>
struct SqlReader<bool> {
  static bool read(const QVariant& v) { return v.toLongLong() != 0; }
};
template <>
struct SqlReader<QString> {
  static QString read(const QVariant& v) { return v.toString(); }
};
template <>
struct SqlReader<QDateTime> {
  static QDateTime read(const QVariant& v) { return QDateTime::fromSecsSinceEpoch(v.toLongLong()); }
};

[[noreturn]] void throwNullInColumn(const QString& table, const QString& key);

template <typename T>
T readColumn(const SqlRow& row, const QString& table, const QString& key) {
  const QVariant v = row.value(key);
  if (isSqlNull(v)) throwNullInColumn(table, key);
  return SqlReader<T>::read(v);
}

template <typename T>
struct OptionalReader {
  static std::optional<T> read(const SqlRow& row, const QString& key) {
    const QVariant v = row.value(key);
    if (isSqlNull(v)) return std::nullopt;
    return SqlReader<T>::read(v);
  }
};

// The key under which a joined query names a column: "prefix.column" or the bare column.
inline QString columnKey(const QString& prefix, const QLatin1String& column) {
  return prefix.isEmpty() ? QString(column) : prefix + QLatin1Char('.') + column;
}

// Every row of a select read as row class R: selectRows<Cart>(c, "SELECT * FROM carts").
template <typename R>
QList<R> selectRows(Connection& db, const QString& sql, const QVariantList& params = {},
                    const QString& prefix = {}) {
  QList<R> out;
  const auto rows = db.select(sql, params);
  out.reserve(rows.size());
  for (const auto& row : rows) out.append(R::fromRow(row, prefix));
  return out;
}

// Field value -> JSON; a date-time becomes its milliseconds since the epoch.
inline QJsonValue toJsonValue(qint64 v) { return QJsonValue(v); }
inline QJsonValue toJsonValue(double v) { return QJsonValue(v); }
inline QJsonValue toJsonValue(bool v) { return QJsonValue(v); }
inline QJsonValue toJsonValue(const QString& v) { return QJsonValue(v); }
inline QJsonValue toJsonValue(const QDateTime& v) { return QJsonValue(v.toMSecsSinceEpoch()); }
template <typename T>
QJsonValue toJsonValue(const std::optional<T>& v) {
  return v ? toJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Qt's overloads for numbers and texts: without this, any kelvu::qHash declared before this
// header would hide them from hashField, which then fails to compile for a plain field.
using ::qHash;

// Hash over fields in column order.
inline size_t hashCombine(size_t seed, size_t h) {
  return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
template <typename T>
size_t hashField(size_t seed, const T& v) {
  return hashCombine(seed, qHash(v));
}
template <typename T>
size_t hashField(size_t seed, const std::optional<T>& v) {
  return v ? hashCombine(hashCombine(seed, 1), qHash(*v)) : hashCombine(seed, 0);
}

}  // namespace kelvu::db

namespace kelvu {

// One field of a change set: absent (the write leaves the column alone) or a value, which for
// a nullable column may itself be null.
template <typename T>
class Value {
 public:
  Value() = default;
  template <typename U>
  requires(!std::same_as<std::remove_cvref_t<U>, Value> && std::convertible_to<U&&, T>) Value(U&& v)
      : m_present(true), m_value(std::forward<U>(v)) {}

  static Value absent() { return Value(); }

  bool present() const { return m_present; }
  // The value; only meaningful when present.
  const T& value() const { return m_value; }

  bool operator==(const Value&) const = default;

  QString toString() const {
    return m_present ? QStringLiteral("Value(") + valueText(m_value) + QLatin1Char(')')
                     : QStringLiteral("Value.absent()");
  }

 private:
  bool m_present = false;
  T m_value{};
};

}  // namespace kelvu
