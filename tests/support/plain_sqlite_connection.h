#pragma once
// A db::Connection on an unencrypted SQLite file (or ":memory:"), set up like the real one
// (foreign keys on, double-quoted string literals off), for tests that need SQL semantics
// without the encrypted file.

#include <sqlite3.h>

#include "infrastructure/datasources/connection.h"

namespace kelvu::test {

class PlainSqliteConnection : public db::Connection {
 public:
  explicit PlainSqliteConnection(const QString& path = QStringLiteral(":memory:"));
  ~PlainSqliteConnection() override;
  PlainSqliteConnection(const PlainSqliteConnection&) = delete;
  PlainSqliteConnection& operator=(const PlainSqliteConnection&) = delete;

  void execute(const QString& sql, const QVariantList& params = {}) override;
  void executeScript(const QString& sql) override;
  QList<db::SqlRow> select(const QString& sql, const QVariantList& params = {}) override;
  qint64 lastInsertRowId() const override;
  int changes() const override;
  void transaction(const std::function<void()>& fn) override;

  // Every statement sent through execute/select, in order.
  const QStringList& statements() const { return m_statements; }
  void clearStatements() { m_statements.clear(); }

 private:
  QList<db::SqlRow> run(const QString& sql, const QVariantList& params);
  [[noreturn]] void fail() const;

  sqlite3* m_db = nullptr;
  int m_depth = 0;
  QStringList m_statements;
};

}  // namespace kelvu::test
