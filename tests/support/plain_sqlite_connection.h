#pragma once
// The access layer's connection on an unencrypted SQLite file (or ":memory:"), set up like the
// application's (foreign keys on, double-quoted string literals off), for tests that need SQL
// without the encrypted file or the worker thread. It records every statement it is sent.

#include <memory>

#include "infrastructure/datasources/sqlite_connection.h"

namespace kelvu::test {

class PlainSqliteConnection : public db::Connection {
 public:
  explicit PlainSqliteConnection(const QString& path = QStringLiteral(":memory:"));

  void execute(const QString& sql, const QVariantList& params = {}) override;
  void executeScript(const QString& sql) override;
  QList<db::SqlRow> select(const QString& sql, const QVariantList& params = {}) override;
  void selectEach(const QString& sql, const QVariantList& params,
                  const std::function<void(const db::RowView&)>& onRow) override;
  void interruptible(const std::function<bool()>& stop, const std::function<void()>& fn) override {
    m_db->interruptible(stop, fn);
  }
  qint64 lastInsertRowId() const override { return m_db->lastInsertRowId(); }
  int changes() const override { return m_db->changes(); }
  void transaction(const std::function<void()>& fn) override { m_db->transaction(fn); }
  void batch(const QList<db::Statement>& statements) override;

  // Every statement sent, in order.
  const QStringList& statements() const { return m_statements; }
  void clearStatements() { m_statements.clear(); }

 private:
  std::unique_ptr<db::SqliteConnection> m_db;
  QStringList m_statements;
};

}  // namespace kelvu::test
