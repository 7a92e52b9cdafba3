#pragma once
// One SQLite connection as seen by the code that runs on the database's worker thread
// (schema creation, migrations, data-access objects). Values are bound, never spliced into
// the statement text.
//
// Value conventions: NULL is an invalid QVariant; booleans are integers 0/1; date-times are
// whole seconds since the Unix epoch (qint64); texts QString; reals double; blobs QByteArray.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

#include "domain/core/local_failure_exception.h"

namespace kelvu::db {

// Column name -> value.
using SqlRow = QVariantMap;

class Connection {
 public:
  virtual ~Connection() = default;

  // One statement with positional (?) parameters. Throws LocalFailureException carrying
  // SQLite's error text.
  virtual void execute(const QString& sql, const QVariantList& params = {}) = 0;
  // Several statements without parameters (schema scripts).
  virtual void executeScript(const QString& sql) = 0;
  virtual QList<SqlRow> select(const QString& sql, const QVariantList& params = {}) = 0;
  virtual qint64 lastInsertRowId() const = 0;
  // Rows changed by the last statement.
  virtual int changes() const = 0;
  // Runs fn inside a transaction, or a savepoint when one is open already: committed when fn
  // returns, rolled back when it throws (and the exception passes on).
  virtual void transaction(const std::function<void()>& fn) = 0;
};

}  // namespace kelvu::db
