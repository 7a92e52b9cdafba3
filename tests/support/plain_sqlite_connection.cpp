/*
 * Passes each call on to one owned SQLite connection and notes the SQL text first, so a statement
 * is on record whatever comes of running it; bound parameters are not recorded.
 */
#include "support/plain_sqlite_connection.h"

#include <sqlite3.h>

namespace kelvu::test {

PlainSqliteConnection::PlainSqliteConnection(const QString& path)
    : m_db(std::make_unique<db::SqliteConnection>(path)) {
  m_db->execute(QStringLiteral("PRAGMA foreign_keys = ON;"));
  m_db->setConfig(SQLITE_DBCONFIG_DQS_DML, 0);
  m_db->setConfig(SQLITE_DBCONFIG_DQS_DDL, 0);
}

void PlainSqliteConnection::execute(const QString& sql, const QVariantList& params) {
  m_statements << sql;
  m_db->execute(sql, params);
}

void PlainSqliteConnection::executeScript(const QString& sql) {
  // A script is one entry, however many statements it holds.
  m_statements << sql;
  m_db->executeScript(sql);
}

QList<db::SqlRow> PlainSqliteConnection::select(const QString& sql, const QVariantList& params) {
  m_statements << sql;
  return m_db->select(sql, params);
}

void PlainSqliteConnection::selectEach(const QString& sql, const QVariantList& params,
                                       const std::function<void(const db::RowView&)>& onRow) {
  m_statements << sql;
  m_db->selectEach(sql, params, onRow);
}

void PlainSqliteConnection::batch(const QList<db::Statement>& statements) {
  // A batch adds one entry per statement.
  for (const auto& s : statements) m_statements << s.sql;
  m_db->batch(statements);
}

}  // namespace kelvu::test
