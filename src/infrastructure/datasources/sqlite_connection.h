#pragma once
// The Connection over one open sqlite3 handle. Owned and used by the database's worker thread
// only; code outside datasources/ sees it as db::Connection.
//
// It also keeps account of which tables committed writes touched, so that watched queries
// re-run after a commit and never after a rollback.

#include <QHash>
#include <QSet>
#include <QString>
#include <vector>

#include "infrastructure/datasources/bulk_rows.h"
#include "infrastructure/datasources/connection.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kelvu::db {

class SqliteConnection final : public Connection {
 public:
  // Opens (or creates) the file through the given VFS (empty: SQLite's default one).
  // Throws LocalFailureException when SQLite cannot open it.
  SqliteConnection(const QString& path, const QString& vfsName = {});
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  void execute(const QString& sql, const QVariantList& params = {}) override;
  void executeScript(const QString& sql) override;
  QList<SqlRow> select(const QString& sql, const QVariantList& params = {}) override;
  void selectEach(const QString& sql, const QVariantList& params,
                  const std::function<void(const RowView&)>& onRow) override;
  void interruptible(const std::function<bool()>& stop, const std::function<void()>& fn) override;
  qint64 lastInsertRowId() const override;
  int changes() const override;
  void transaction(const std::function<void()>& fn) override;
  void batch(const QList<Statement>& statements) override;
  void releaseMemory() override;
  // db::insertRows (bulk_rows.h) on this connection: the values bound without a QVariant each.
  void insertRows(const QString& prefix, int perRow, const QString& suffix, qsizetype rows,
                  const std::function<void(qsizetype, RowBinder&)>& bindRow);

  // sqlite3_db_config with one integer option (SQLITE_DBCONFIG_DQS_DML...); a non-zero result
  // code throws.
  void setConfig(int option, int value);
  sqlite3* handle() const { return m_db; }

  // The tables whose writes have committed since the last call (lower-case names).
  QSet<QString> takeCommittedWrites();

 private:
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    QSet<QString> writes;  // tables the statement writes, learnt when it was prepared
  };
  Cached prepare(const QString& sql, bool& cached);
  void release(const QString& sql, Cached& c, bool cached);
  // Steps the statement to the end, handing each row to `onRow` when one is given.
  void run(const QString& sql, const QVariantList& params,
           const std::function<void(sqlite3_stmt*)>& onRow);
  // Prepares `sql`, lets `bind` bind its values (it answers how many it bound), steps it to
  // the end and notes what it wrote.
  void bindAndStep(const QString& sql, const std::function<int(sqlite3_stmt*)>& bind,
                   const std::function<void(sqlite3_stmt*)>& onRow);
  [[noreturn]] void fail(int rc) const;
  void noteStatementDone(const QSet<QString>& writes);
  void clearStatementCache();

  static int authorize(void* self, int action, const char* a, const char* b, const char* db,
                       const char* trigger);
  static void onUpdate(void* self, int op, const char* db, const char* table, qint64 rowid);
  static void onRollback(void* self);
  // Starts collecting the tables written into `writes`.
  void collectInto(QSet<QString>* writes);

  sqlite3* m_db = nullptr;
  QHash<QString, Cached> m_cache;
  QSet<QString>* m_collecting = nullptr;  // set while preparing or stepping
  QByteArray m_lastUpdated;               // the table last put into m_collecting
  // Writes of the open SQLite transaction: [0] is the transaction, one more per savepoint.
  std::vector<QSet<QString>> m_frames;
  QSet<QString> m_committed;
  int m_depth = 0;
};

}  // namespace kelvu::db
