/*
 * Builds the CREATE TABLE text from column and table metadata, and finds columns and bound values
 * by name. A table asks each column for its definition and joins the results with its key clauses.
 * Identifiers are all quoted by one function, while defaults and constraints enter the SQL
 * verbatim and must already be valid there. Lookups scan in list order, so the first match wins.
 */
#include "infrastructure/datasources/tables/table_support.h"

namespace kelvu::db {

QString quoteIdentifier(const QString& name) {
  QString escaped = name;
  escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString ColumnInfo::sqlType() const {
  switch (kind) {
    case ColumnKind::Text:
      return QStringLiteral("TEXT");
    case ColumnKind::Real:
      return QStringLiteral("REAL");
    case ColumnKind::Integer:
    case ColumnKind::Boolean:
    case ColumnKind::DateTime:
      // These kinds share integer storage, matching toSql: a boolean is bound as 0 or 1, a
      // date-time as whole seconds.
      break;
  }
  return QStringLiteral("INTEGER");
}

QString ColumnInfo::definitionSql() const {
  QString sql = quoteIdentifier(name) + QLatin1Char(' ') + sqlType();
  sql += nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
  if (hasSqlDefault()) sql += QStringLiteral(" DEFAULT ") + sqlDefault;
  // A constraint is written only for other kinds. In a nullable boolean NULL still passes, since a
  // CHECK fails only on a false result.
  if (kind == ColumnKind::Boolean) {
    sql += QStringLiteral(" CHECK (") + quoteIdentifier(name) + QStringLiteral(" IN (0, 1))");
  } else if (!constraint.isEmpty()) {
    sql += QLatin1Char(' ') + constraint;
  }
  return sql;
}

bool TableInfo::hasAutoIncrement() const {
  for (const auto& c : columns)
    if (c.autoIncrement()) return true;
  return false;
}

// The pointer leads into `columns` and holds only while that list is unchanged; null means no such
// column.
const ColumnInfo* TableInfo::column(const QString& columnName) const {
  for (const auto& c : columns)
    if (c.name == columnName) return &c;
  return nullptr;
}

QStringList TableInfo::columnNames() const {
  QStringList names;
  for (const auto& c : columns) names << c.name;
  return names;
}

QString TableInfo::createSql(const QString& asName) const {
  QStringList parts;
  for (const auto& c : columns) parts << c.definitionSql();
  // SQLite takes one primary key per table, and AUTOINCREMENT has to stand in the column's own
  // definition.
  if (!hasAutoIncrement())
    parts << QStringLiteral("PRIMARY KEY (") + quoteIdentifier(QStringLiteral("id")) +
                 QLatin1Char(')');
  for (const auto& key : uniqueKeys) {
    QStringList quoted;
    for (const auto& k : key) quoted << quoteIdentifier(k);
    parts << QStringLiteral("UNIQUE (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  return QStringLiteral("CREATE TABLE IF NOT EXISTS ") +
         quoteIdentifier(asName.isEmpty() ? name : asName) + QStringLiteral(" (") +
         parts.join(QStringLiteral(", ")) + QStringLiteral(");");
}

bool ColumnValues::contains(const QString& name) const {
  for (const auto& e : m_entries)
    if (e.name == name) return true;
  return false;
}

// A missing name and a stored NULL look alike here; contains() tells them apart.
QVariant ColumnValues::value(const QString& name) const {
  for (const auto& e : m_entries)
    if (e.name == name) return e.value;
  return {};
}

QStringList ColumnValues::names() const {
  QStringList names;
  for (const auto& e : m_entries) names << e.name;
  return names;
}

// Same order as names(), so each value meets its own placeholder.
QVariantList ColumnValues::values() const {
  QVariantList values;
  for (const auto& e : m_entries) values << e.value;
  return values;
}

void throwNullInColumn(const QString& table, const QString& key) {
  throw LocalFailureException(
      QStringLiteral("Null value in non-nullable column %1 of %2").arg(key, table));
}

}  // namespace kelvu::db
