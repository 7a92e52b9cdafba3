#pragma once
// One SQLite connection as seen by the code that runs on the database's worker thread
// (schema creation, migrations, data-access objects). Values are bound, never spliced into
// the statement text.
//
// Value conventions: NULL is an invalid QVariant; booleans are integers 0/1; date-times are
// whole seconds since the Unix epoch (qint64); texts QString; reals double; blobs QByteArray.
// Reading back, INTEGER gives qlonglong, REAL double, TEXT QString, BLOB QByteArray and NULL
// an invalid QVariant. A bound bool becomes 0/1 and a bound QDateTime its whole seconds.
//
// Every failure throws LocalFailureException whose message() is SQLite's own error text
// (for example "no such table: products" or "UNIQUE constraint failed: carts.id").
//
// A Connection is only ever used inside `co_await database.run([](db::Connection& c) {...})`
// (see database.h): everything inside one run() happens on the worker thread without any
// other caller's statement in between, so a transaction never spans two run() calls.
//
// Example, in a data-access object:
//
//   QCoro::Task<std::optional<Terminal>> TerminalsDao::byId(qint64 id) {
//     co_return co_await _db.run([id](db::Connection& c) -> std::optional<Terminal> {
//       auto row = c.selectOne("SELECT * FROM terminals WHERE id = ?", {id});
//       if (!row) return std::nullopt;
//       return Terminal::fromRow(*row);
//     });
//   }

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "domain/core/local_failure_exception.h"

namespace kelvu::db {

// Column name -> value. A column that two joined tables share keeps the value of the later
// one, so joins name their columns ("p.id AS \"p.id\"").
using SqlRow = QVariantMap;

// One result row read in place, by the column's position in the select list. It is valid only
// inside the callback that receives it.
class RowView {
 public:
  virtual ~RowView() = default;
  virtual bool isNull(int column) const = 0;
  virtual qint64 toInt(int column) const = 0;
  virtual double toDouble(int column) const = 0;
  // The empty text for NULL.
  virtual QString toText(int column) const = 0;
};

// One statement of a batch.
struct Statement {
  QString sql;
  QVariantList params;
};

class Connection {
 public:
  virtual ~Connection() = default;

  // One statement with positional (?) parameters. Throws LocalFailureException carrying
  // SQLite's error text.
  virtual void execute(const QString& sql, const QVariantList& params = {}) = 0;
  // Several statements without parameters (schema scripts).
  virtual void executeScript(const QString& sql) = 0;
  virtual QList<SqlRow> select(const QString& sql, const QVariantList& params = {}) = 0;
  // Hands every row of a select to `onRow` as it is stepped, without building a map per row:
  // for lists of thousands of rows that a screen re-reads after every change.
  virtual void selectEach(const QString& sql, const QVariantList& params,
                          const std::function<void(const RowView&)>& onRow) = 0;
  // Runs `fn`; a statement it runs stops with a failure soon after `stop` starts to answer true
  // (asked every few thousand steps of the statement, from the worker thread).
  virtual void interruptible(const std::function<bool()>& stop,
                             const std::function<void()>& fn) = 0;
  virtual qint64 lastInsertRowId() const = 0;
  // Rows changed by the last statement.
  virtual int changes() const = 0;
  // Runs fn inside a transaction, or a savepoint when one is open already: committed when fn
  // returns, rolled back when it throws (and the exception passes on). Watchers hear of the
  // writes only once the outermost transaction has committed; a rolled-back savepoint's writes
  // are never announced.
  virtual void transaction(const std::function<void()>& fn) = 0;

  // Runs the statements in order in one transaction (a savepoint inside an open one): all of
  // them are written or, when one fails, none. Repeated statement texts are prepared once.
  virtual void batch(const QList<Statement>& statements) = 0;

  // Gives back what the connection keeps for speed, once a large piece of work is over: the
  // prepared statements it kept for reuse (a bulk insert's run to megabytes) and the page
  // cache. Both fill again with what is run next.
  virtual void releaseMemory() {}

  // The first row of a select, or none when it gives no row.
  std::optional<SqlRow> selectOne(const QString& sql, const QVariantList& params = {}) {
    auto rows = select(sql, params);
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
  }

  // Typed rows: every row of the select converted by `map` (for example Terminal::fromRow).
  template <typename Map>
  auto selectAs(const QString& sql, const QVariantList& params, Map map)
      -> QList<std::invoke_result_t<Map, const SqlRow&>> {
    QList<std::invoke_result_t<Map, const SqlRow&>> out;
    const auto rows = select(sql, params);
    out.reserve(rows.size());
    for (const auto& row : rows) out.append(map(row));
    return out;
  }
};

}  // namespace kelvu::db
