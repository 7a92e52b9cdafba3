#pragma once
// Writes of rows and change sets: checked against the table before any SQL runs, client
// defaults filled in, every value bound. Inside `co_await db.run([&](db::Connection& c) {...})`:
//
//   db::insert(c, CartsCompanion{.name = "Buyer 1"});                      // returns the rowid
//   db::insert(c, OrgPriceTypesCompanion{.id = 3, .name = "Retail", .status = true},
//              db::InsertMode::InsertOrUpdate);
//   db::update(c, TerminalsCompanion{.themeMode = "dark"}, "\"id\" = ?", {terminalId});
//   db::replace(c, cartItem.withQuantity(3.0));                            // whole row by id
//   c.batch({db::insertStatement(methodChanges, db::InsertMode::InsertOrReplace), ...});

#include <concepts>

#include "infrastructure/datasources/tables/table_support.h"

namespace kelvu::db {

// A generated row class or change set.
template <typename T>
concept Companion = requires(const T& c) {
  { T::table() } -> std::same_as<const TableInfo&>;
  { c.toColumns() } -> std::same_as<ColumnValues>;
};
template <typename T>
concept TableRow = requires(const T& r) {
  { T::table() } -> std::same_as<const TableInfo&>;
  { r.toColumns(true) } -> std::same_as<ColumnValues>;
};

enum class InsertMode {
  Insert,
  // A row with the same key or unique key is replaced as a whole.
  InsertOrReplace,
  // On a primary-key conflict the existing row takes the new values of the named columns.
  InsertOrUpdate,
};

// Throws InvalidDataException naming the first offending column: a NULL for a non-nullable
// column, an unknown column, or (when inserting) a required column left out.
void validateIntegrity(const TableInfo& table, const ColumnValues& columns, bool isInserting);

// Fills the client defaults (UUID, current time) of columns left out, validates, inserts.
// Returns SQLite's rowid of the written row.
qint64 insertColumns(Connection& db, const TableInfo& table, ColumnValues columns,
                     InsertMode mode = InsertMode::Insert);

// The statement that insertColumns would run (validated, client defaults filled in), for a
// batch.
Statement insertStatement(const TableInfo& table, ColumnValues columns,
                          InsertMode mode = InsertMode::Insert);

// UPDATE of the given columns with a caller's where-clause (its values bound through
// `whereParams`). Returns the number of rows changed.
int updateColumns(Connection& db, const TableInfo& table, const ColumnValues& columns,
                  const QString& whereSql, const QVariantList& whereParams = {});

template <Companion C>
qint64 insert(Connection& db, const C& changes, InsertMode mode = InsertMode::Insert) {
  return insertColumns(db, C::table(), changes.toColumns(), mode);
}

template <Companion C>
Statement insertStatement(const C& changes, InsertMode mode = InsertMode::Insert) {
  return insertStatement(C::table(), changes.toColumns(), mode);
}

// A row object leaves out its null nullable fields, so on a key conflict they are not
// overwritten either.
template <TableRow R>
qint64 insertRow(Connection& db, const R& row, InsertMode mode = InsertMode::Insert) {
  return insertColumns(db, R::table(), row.toColumns(true), mode);
}

template <Companion C>
int update(Connection& db, const C& changes, const QString& whereSql,
           const QVariantList& whereParams = {}) {
  return updateColumns(db, C::table(), changes.toColumns(), whereSql, whereParams);
}

// Writes every column of the row (nulls included) to the stored row with the same id.
// Returns whether a row was written.
bool replaceColumns(Connection& db, const TableInfo& table, const ColumnValues& columns);

template <TableRow R>
bool replace(Connection& db, const R& row) {
  return replaceColumns(db, R::table(), row.toColumns(false));
}

}  // namespace kelvu::db
