/*
 * Turns column values into INSERT and UPDATE statements and runs them on a connection. Values are
 * checked against the table's metadata first, so bad data throws before any SQL is sent. Names are
 * quoted into the text, while values travel separately as parameters in the same order. A
 * whole-row replace reuses the update path, with the id as its condition.
 */
#include "infrastructure/datasources/tables/table_writer.h"

#include <QUuid>

namespace kelvu::db {

namespace {

[[noreturn]] void reject(const TableInfo& table, const QString& column, const QString& why) {
  throw InvalidDataException(
      QStringLiteral("Invalid data for %1.%2: %3").arg(table.name, column, why));
}

QString placeholders(qsizetype n) {
  QStringList marks;
  for (qsizetype i = 0; i < n; ++i) marks << QStringLiteral("?");
  return marks.join(QStringLiteral(", "));
}

QString quotedList(const QStringList& names) {
  QStringList quoted;
  for (const auto& n : names) quoted << quoteIdentifier(n);
  return quoted.join(QStringLiteral(", "));
}

bool isRowId(const QString& column) { return column == QLatin1String("rowid"); }

}  // namespace

void validateIntegrity(const TableInfo& table, const ColumnValues& columns, bool isInserting) {
  for (const auto& entry : columns) {
    // The rowid is SQLite's built-in key and need not be among the table's columns, so the lookup
    // below could refuse it.
    if (isRowId(entry.name)) continue;
    const ColumnInfo* column = table.column(entry.name);
    if (!column) reject(table, entry.name, QStringLiteral("no such column"));
    if (!column->nullable && isSqlNull(entry.value))
      reject(table, entry.name, QStringLiteral("must not be null"));
  }
  // An update may name just some columns; those left out keep their stored values.
  if (!isInserting) return;
  for (const auto& column : table.columns) {
    if (column.required() && !columns.contains(column.name))
      reject(table, column.name, QStringLiteral("is required"));
  }
}

Statement insertStatement(const TableInfo& table, ColumnValues columns, InsertMode mode) {
  // A column explicitly set to NULL counts as named and gets no default; if it is non-nullable,
  // the check below refuses it. Filling comes first so that generated values are checked and
  // listed too.
  for (const auto& column : table.columns) {
    if (column.clientDefault == ClientDefault::None || columns.contains(column.name)) continue;
    if (column.clientDefault == ClientDefault::Uuid) {
      columns.add(column.name, QUuid::createUuid().toString(QUuid::WithoutBraces).toLower());
    } else {
      columns.add(column.name, toSql(QDateTime::currentDateTime()));
    }
  }
  validateIntegrity(table, columns, true);

  const QStringList names = columns.names();
  QString sql = mode == InsertMode::InsertOrReplace ? QStringLiteral("INSERT OR REPLACE INTO ")
                                                    : QStringLiteral("INSERT INTO ");
  sql += quoteIdentifier(table.name);
  // SQL has no empty column list, so a row made wholly of defaults needs this form.
  if (names.isEmpty()) {
    sql += QStringLiteral(" DEFAULT VALUES");
  } else {
    sql += QStringLiteral(" (") + quotedList(names) + QStringLiteral(") VALUES (") +
           placeholders(names.size()) + QLatin1Char(')');
  }
  // For id and name this appends ON CONFLICT("id") DO UPDATE SET "id" = "excluded"."id", "name" =
  // "excluded"."name", where excluded is the row that could not be inserted. A clash on another
  // unique key still fails. The names include client defaults filled in above, so the existing row
  // takes those as well.
  if (mode == InsertMode::InsertOrUpdate && !names.isEmpty()) {
    QStringList sets;
    for (const auto& n : names)
      sets << quoteIdentifier(n) + QStringLiteral(" = ") +
                  quoteIdentifier(QStringLiteral("excluded")) + QLatin1Char('.') +
                  quoteIdentifier(n);
    sql += QStringLiteral(" ON CONFLICT(") + quoteIdentifier(QStringLiteral("id")) +
           QStringLiteral(") DO UPDATE SET ") + sets.join(QStringLiteral(", "));
  }
  return {sql, columns.values()};
}

qint64 insertColumns(Connection& db, const TableInfo& table, ColumnValues columns,
                     InsertMode mode) {
  const Statement statement = insertStatement(table, std::move(columns), mode);
  db.execute(statement.sql, statement.params);
  return db.lastInsertRowId();
}

int updateColumns(Connection& db, const TableInfo& table, const ColumnValues& columns,
                  const QString& whereSql, const QVariantList& whereParams) {
  validateIntegrity(table, columns, false);
  // An UPDATE with nothing after SET is a syntax error, so no statement runs.
  if (columns.isEmpty()) return 0;
  QStringList sets;
  for (const auto& n : columns.names()) sets << quoteIdentifier(n) + QStringLiteral(" = ?");
  QString sql = QStringLiteral("UPDATE ") + quoteIdentifier(table.name) + QStringLiteral(" SET ") +
                sets.join(QStringLiteral(", "));
  // With an empty condition the update reaches every row of the table.
  if (!whereSql.isEmpty()) sql += QStringLiteral(" WHERE ") + whereSql;
  // Placeholders are positional and SET precedes WHERE: two columns and one condition value bind
  // as 1, 2, then 3.
  db.execute(sql, columns.values() + whereParams);
  return db.changes();
}

bool replaceColumns(Connection& db, const TableInfo& table, const ColumnValues& columns) {
  // Checked as an insert, because a whole row must carry its required columns.
  validateIntegrity(table, columns, true);
  ColumnValues sets;
  for (const auto& entry : columns)
    if (entry.name != QLatin1String("id") && !isRowId(entry.name))
      sets.add(entry.name, entry.value);
  // A row with nothing besides its key gives false, even when it is stored.
  if (sets.isEmpty()) return false;
  // A missing id binds NULL, which equals nothing in SQL, so no row matches.
  return updateColumns(db, table, sets, QStringLiteral("\"id\" = ?"),
                       {columns.value(QStringLiteral("id"))}) > 0;
}

}  // namespace kelvu::db
