#pragma once
// The Connection over one open sqlite3 handle. Owned and used by the database's worker thread
// only; code outside datasources/ sees it as db::Connection.
//
// It also keeps account of which tables committed writes touched, so that watched queries
// re-run after a commit and never after a rollback.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVarLengthArray>
#include <array>
#include <bit>
#include <unordered_map>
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
  // Tables written, as bits over the names this connection has met (tableId): a statement's
  // writes are merged into its transaction's on every call, which must cost next to nothing.
  class TableSet {
   public:
    void add(int id);
    void unite(const TableSet& other);
    template <typename Fn>
    void forEach(Fn fn) const {
      for (qsizetype w = 0; w < m_words.size(); ++w)
        for (quint64 bits = m_words[w]; bits; bits &= bits - 1)
          fn(int(w * 64 + std::countr_zero(bits)));
    }

   private:
    QVarLengthArray<quint64, 2> m_words;
  };
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    TableSet writes;     // tables the statement writes, learnt when it was prepared
    bool inUse = false;  // a nested use of the same text prepares its own
  };
  using CacheEntry = std::pair<const QString, Cached>;
  // A statement ready to bind: a kept one (`kept` is its cache entry) or one of its own.
  struct Prepared {
    sqlite3_stmt* stmt = nullptr;
    CacheEntry* kept = nullptr;
    TableSet writes;  // a statement of its own's; a kept one's are in its entry
    const TableSet& tableWrites() const { return kept ? kept->second.writes : writes; }
  };
  Prepared prepare(const QString& sql);
  void release(Prepared& p);
  CacheEntry* findKept(const QString& sql);
  // Steps the statement to the end, handing each row to `onRow` when one is given.
  void run(const QString& sql, const QVariantList& params,
           const std::function<void(sqlite3_stmt*)>& onRow);
  // Prepares `sql`, lets `bind` bind its values (it answers how many it bound), steps it to
  // the end and notes what it wrote.
  void bindAndStep(const QString& sql, const std::function<int(sqlite3_stmt*)>& bind,
                   const std::function<void(sqlite3_stmt*)>& onRow);
  [[noreturn]] void fail(int rc) const;
  void noteStatementDone(const TableSet& writes);
  // Finalizes the kept statements not being stepped right now (all of them when `all`).
  void clearStatementCache(bool all = false);
  int tableId(const char* name);

  static int authorize(void* self, int action, const char* a, const char* b, const char* db,
                       const char* trigger);
  static void onUpdate(void* self, int op, const char* db, const char* table, qint64 rowid);
  static void onRollback(void* self);
  // Starts collecting the tables written into `writes`.
  void collectInto(TableSet* writes);

  sqlite3* m_db = nullptr;
  // Entries never move, so the recently used ones are found again without hashing their text.
  std::unordered_map<QString, Cached> m_cache;
  std::array<CacheEntry*, 4> m_recent{};
  TableSet* m_collecting = nullptr;  // set while preparing or stepping
  QByteArray m_lastUpdated;          // the table the update hook last named, and its id
  int m_lastUpdatedId = -1;
  QHash<QByteArray, int> m_idsBySpelling;  // as SQLite names a table
  QHash<QString, int> m_ids;               // by lower-case name
  QList<QString> m_tableNames;             // lower-case, by id
  // Writes of the open SQLite transaction: [0] is the transaction, one more per savepoint.
  std::vector<TableSet> m_frames;
  TableSet m_committed;
  int m_depth = 0;
};

}  // namespace kelvu::db
