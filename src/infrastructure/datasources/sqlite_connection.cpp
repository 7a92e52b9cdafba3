/*
 * Runs SQL against one SQLite handle and keeps track of which tables have committed changes. A
 * call goes through prepare, which reuses a cached statement where it can, then bindAndStep, which
 * binds, steps to the end and hands the statement back through release. While a statement is
 * prepared and stepped, the authorizer and the update hook write table ids into the set that
 * m_collecting points to. noteStatementDone then files that set under the open transaction's frame
 * or, with none open, straight under the committed writes. transaction keeps a frame per nesting
 * level so that rolled-back tables drop out, and takeCommittedWrites hands over what is left.
 * SQLite errors are raised as LocalFailureException.
 */
#include "infrastructure/datasources/sqlite_connection.h"

#include <algorithm>
#include <optional>
#include <sqlite3.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <QByteArray>
#include <QDateTime>
#include <QStringEncoder>

#include "infrastructure/datasources/text_match.h"

namespace kelvu::db {

namespace {

// Enough for every statement text a data-access object uses; beyond it the cache starts over.
constexpr int kCacheLimit = 200;

bool isPragma(const QString& sql) {
  return sql.trimmed().startsWith(QLatin1String("PRAGMA"), Qt::CaseInsensitive);
}

// Accepts what SQLite left unparsed only if it is separators and white space: "SELECT 1; \n"
// passes. A comment after the semicolon counts as more text and makes prepare refuse the call.
bool onlyBlanks(const char* tail) {
  for (; tail && *tail; ++tail) {
    if (*tail == ';' || *tail == ' ' || *tail == '\n' || *tail == '\r' || *tail == '\t') continue;
    return false;
  }
  return true;
}

// Qt's hashing of texts (any QHash or QSet keyed by a string, here or in a caller, and the Qml
// library's start-up, whose state every later thread inherits) uses 256-bit AES instructions
// where the processor has them and returns without clearing the upper halves of the vector
// registers; nothing in SQLite or the C library clears them after. While they are marked in use,
// every SSE instruction merges with them: SQLite's LIKE (strcspn) and its copying of column
// values ran three times slower. So every step starts with them clear.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void zeroUpperAvx() { _mm256_zeroupper(); }

void clearVectorUpperHalves() {
  // The processor is asked once, on the first call; the comma runs the initialisation before the
  // query. Executing the AVX instruction on a processor without it would end the process, hence
  // the test.
  static const bool avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
  if (avx) zeroUpperAvx();
}
#else
void clearVectorUpperHalves() {}
#endif

int step(sqlite3_stmt* stmt) {
  clearVectorUpperHalves();
  return sqlite3_step(stmt);
}

// Goes by the type stored in this row, not the declared column type, so one column can give
// different kinds from row to row. NULL falls to the default and becomes an invalid QVariant,
// which bindOne turns back into NULL.
QVariant columnValue(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
      // The byte count is passed along, so a text with an embedded zero character is not cut short
      // there.
      return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                        sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, i));
      return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, i)));
    }
    default:
      return QVariant();
  }
}

}  // namespace

// Opens or creates the file and installs the hooks. SQLITE_OPEN_NOMUTEX turns off SQLite's own
// locking of the handle, so two threads must not use this object at the same time. An empty
// vfsName selects SQLite's default file layer.
SqliteConnection::SqliteConnection(const QString& path, const QString& vfsName) {
  const QByteArray file = path.toUtf8();
  const QByteArray vfs = vfsName.toUtf8();
  const int rc = sqlite3_open_v2(file.constData(), &m_db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 vfsName.isEmpty() ? nullptr : vfs.constData());
  if (rc != SQLITE_OK) {
    // SQLite usually supplies a handle even when opening fails. The message has to be read from it
    // before it is closed, and it is closed here because a constructor that throws never reaches
    // the destructor.
    const QString message =
        m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    throw LocalFailureException(message);
  }
  // Another process may hold the file briefly (a second instance, a backup tool).
  sqlite3_busy_timeout(m_db, 5000);
  // The hooks receive the raw `this`, so the object must stay at the same address for as long as
  // the handle is open.
  sqlite3_set_authorizer(m_db, &SqliteConnection::authorize, this);
  sqlite3_update_hook(m_db, &SqliteConnection::onUpdate, this);
  sqlite3_rollback_hook(m_db, &SqliteConnection::onRollback, this);
  registerTextFunctions(m_db);
}

SqliteConnection::~SqliteConnection() {
  // Also finalises statements marked in use. sqlite3_close_v2 would otherwise keep the handle
  // alive until its last statement was gone.
  clearStatementCache(true);
  sqlite3_close_v2(m_db);
}

// The statements go first, since each holds memory of its own; then SQLite gives back what it can
// from the handle's page cache.
void SqliteConnection::releaseMemory() {
  clearStatementCache();
  sqlite3_db_release_memory(m_db);
}

// Without `all`, entries in use survive, because a bindAndStep further up the stack still steps
// them and will release them.
void SqliteConnection::clearStatementCache(bool all) {
  // m_recent holds plain addresses of cache entries, so it is emptied before any of them is
  // erased. findKept fills it again from m_cache.
  m_recent.fill(nullptr);
  for (auto it = m_cache.begin(); it != m_cache.end();) {
    if (it->second.inUse && !all) {
      ++it;
      continue;
    }
    sqlite3_finalize(it->second.stmt);
    it = m_cache.erase(it);
  }
}

// One bit per table id, 64 to a word: id 70 sets bit 6 of word 1, growing the list to two words if
// needed.
void SqliteConnection::TableSet::add(int id) {
  const qsizetype word = id / 64;
  if (word >= m_words.size()) m_words.resize(word + 1, 0);
  m_words[word] |= quint64(1) << (id % 64);
}

void SqliteConnection::TableSet::unite(const TableSet& other) {
  if (other.m_words.size() > m_words.size()) m_words.resize(other.m_words.size(), 0);
  for (qsizetype w = 0; w < other.m_words.size(); ++w) m_words[w] |= other.m_words[w];
}

// Gives each table a small number that stays the same for the life of the connection. The exact
// spelling is looked up first, without copying; only a new spelling is lower-cased and compared
// with the known names, so "Sales" and "sales" share one id. The id is also the table's index in
// m_tableNames, which takeCommittedWrites relies on: that list may only grow at its end.
int SqliteConnection::tableId(const char* name) {
  const QByteArray spelling = QByteArray::fromRawData(name, qstrlen(name));
  if (const auto it = m_idsBySpelling.constFind(spelling); it != m_idsBySpelling.cend()) return *it;
  const QString lower = QString::fromUtf8(spelling).toLower();
  int id = m_ids.value(lower, -1);
  if (id < 0) {
    id = int(m_tableNames.size());
    m_tableNames.append(lower);
    m_ids.insert(lower, id);
  }
  m_idsBySpelling.insert(QByteArray(name), id);  // a deep copy: SQLite's text is not ours
  return id;
}

// SQLite calls this while it compiles a statement. It is used to listen, not to forbid: each path
// returns SQLITE_OK. Names starting with "sqlite_" are left out, so the schema table's own rows,
// which a CREATE TABLE inserts, are not reported as a write.
int SqliteConnection::authorize(void* self, int action, const char* a, const char*, const char*,
                                const char*) {
  auto* me = static_cast<SqliteConnection*>(self);
  if (!me->m_collecting || !a) return SQLITE_OK;
  switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_DROP_TABLE:
    case SQLITE_ALTER_TABLE:
      break;
    default:
      return SQLITE_OK;
  }
  // For ALTER TABLE the table is the second argument; the first names the database.
  if (qstrnicmp(a, "sqlite_", 7) != 0) me->m_collecting->add(me->tableId(a));
  return SQLITE_OK;
}

void SqliteConnection::onUpdate(void* self, int, const char*, const char* table, qint64) {
  // Catches rows that triggers and foreign-key actions change beyond the statement's target.
  // Called for every row: a bulk write of 100,000 rows names the same table 100,000 times.
  auto* me = static_cast<SqliteConnection*>(self);
  if (!me->m_collecting || !table) return;
  // Only a change of table name pays for a lookup through tableId; a run of rows in the same table
  // costs one string comparison each.
  if (me->m_lastUpdatedId < 0 || qstrcmp(me->m_lastUpdated.constData(), table) != 0) {
    me->m_lastUpdated = table;
    me->m_lastUpdatedId = me->tableId(table);
  }
  me->m_collecting->add(me->m_lastUpdatedId);
}

// Sets where the authorizer and the update hook put table ids. The pointer often leads to a local
// of the caller, so it must be set back to null before that local goes away.
void SqliteConnection::collectInto(TableSet* writes) { m_collecting = writes; }

// Runs for a full rollback, including one SQLite makes by itself after an error, but not for
// ROLLBACK TO. None of the frames' writes will commit, so all are dropped.
void SqliteConnection::onRollback(void* self) {
  static_cast<SqliteConnection*>(self)->m_frames.clear();
}

// Must run before another call on the handle replaces its message. If the handle has no error
// recorded, the text for `rc` is used instead.
void SqliteConnection::fail(int rc) const {
  QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
  if (message.isEmpty() || message == QLatin1String("not an error"))
    message = QString::fromUtf8(sqlite3_errstr(rc));
  throw LocalFailureException(message);
}

// Returns the cached entry for exactly this text, or null, and moves it to the front of m_recent.
// The entry may be in use; the caller has to check.
SqliteConnection::CacheEntry* SqliteConnection::findKept(const QString& sql) {
  // Most calls repeat one of the last few statements (a loop of inserts, a sale's rows):
  // comparing texts is cheaper than hashing them.
  for (std::size_t i = 0; i < m_recent.size(); ++i) {
    CacheEntry* e = m_recent[i];
    // Entries are put in at the front, so the first null means that the rest are empty too.
    if (!e) break;
    if (e->first.size() == sql.size() && e->first == sql) {
      // Moves entry i to the front and shifts those before it by one: with i = 2, [A, B, C]
      // becomes [C, A, B].
      std::rotate(m_recent.begin(), m_recent.begin() + i, m_recent.begin() + i + 1);
      return e;
    }
  }
  const auto it = m_cache.find(sql);
  if (it == m_cache.end()) return nullptr;
  // The last place wraps round to the front and is overwritten on the next line, so the entry used
  // longest ago falls out of the short list. It stays in m_cache.
  std::rotate(m_recent.begin(), m_recent.end() - 1, m_recent.end());
  m_recent[0] = &*it;
  return &*it;
}

// Hands out a statement ready for binding; each result must go back through release. If the cached
// statement for this text is in use, as when a row callback runs the same query again, a separate
// one is compiled and later finalised, because stepping the shared one would disturb the outer
// loop.
SqliteConnection::Prepared SqliteConnection::prepare(const QString& sql) {
  Prepared p;
  CacheEntry* kept = findKept(sql);
  if (kept && !kept->second.inUse) {
    kept->second.inUse = true;
    p.stmt = kept->second.stmt;
    p.kept = kept;
    return p;
  }
  // Pragmas are never kept: the key pragma must not linger in memory longer than its run.
  const bool keep = !kept && !isPragma(sql);
  const QByteArray text = sql.toUtf8();
  const char* tail = nullptr;
  // The authorizer names the target tables during compilation only. A cached statement is not
  // compiled again on reuse, so the set found here is stored with its entry.
  collectInto(&p.writes);
  const int rc = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()),
                                    keep ? SQLITE_PREPARE_PERSISTENT : 0, &p.stmt, &tail);
  m_collecting = nullptr;
  if (rc != SQLITE_OK) {
    sqlite3_finalize(p.stmt);
    fail(rc);
  }
  // SQLite reports success without a statement for text that holds only blanks or comments.
  if (!p.stmt) throw LocalFailureException(QStringLiteral("empty statement"));
  if (!onlyBlanks(tail)) {
    sqlite3_finalize(p.stmt);
    throw LocalFailureException(
        QStringLiteral("more than one statement given; use executeScript or batch"));
  }
  if (keep) {
    // Clearing comes before the new entry goes in, so that the new one is not swept away. Entries
    // in use stay, so the cache can still hold some afterwards.
    if (m_cache.size() >= std::size_t(kCacheLimit)) clearStatementCache();
    auto [it, added] = m_cache.try_emplace(sql);
    it->second.stmt = p.stmt;
    it->second.writes = std::move(p.writes);
    it->second.inUse = true;
    p.kept = &*it;
    std::rotate(m_recent.begin(), m_recent.end() - 1, m_recent.end());
    m_recent[0] = p.kept;
  }
  return p;
}

// A kept statement is reset and its bindings cleared before it is marked free. The bound texts and
// blobs were passed as SQLITE_STATIC, so the statement would otherwise hold pointers to buffers
// that are about to vanish.
void SqliteConnection::release(Prepared& p) {
  if (!p.kept) {
    sqlite3_finalize(p.stmt);
    return;
  }
  sqlite3_reset(p.stmt);
  sqlite3_clear_bindings(p.stmt);
  p.kept->second.inUse = false;
}

namespace {

// Texts are bound as UTF-8 written into `utf8` at `used`, which the caller keeps (sized for them
// all) until the statement has been stepped: no copy per value, in Qt or in SQLite.
void bindOne(sqlite3_stmt* stmt, int index, const QVariant& value, QStringEncoder& encoder,
             char* utf8, qsizetype& used) {
  int rc = SQLITE_OK;
  if (!value.isValid()) {
    rc = sqlite3_bind_null(stmt, index);
  } else {
    switch (value.metaType().id()) {
      case QMetaType::Nullptr:
        rc = sqlite3_bind_null(stmt, index);
        break;
      case QMetaType::Bool:
        rc = sqlite3_bind_int64(stmt, index, value.toBool() ? 1 : 0);
        break;
      // The common kinds read in place, without a conversion.
      case QMetaType::Int:
        rc = sqlite3_bind_int64(stmt, index, *static_cast<const int*>(value.constData()));
        break;
      case QMetaType::LongLong:
        rc = sqlite3_bind_int64(stmt, index, *static_cast<const qlonglong*>(value.constData()));
        break;
      case QMetaType::Double:
        rc = sqlite3_bind_double(stmt, index, *static_cast<const double*>(value.constData()));
        break;
      case QMetaType::UInt:
      case QMetaType::Long:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::Char:
      case QMetaType::SChar:
      case QMetaType::UChar:
        rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
      case QMetaType::ULong:
      case QMetaType::ULongLong:
        // The 64 bits are kept as they are: a value above the signed maximum is stored as a
        // negative number.
        rc = sqlite3_bind_int64(stmt, index, qint64(value.toULongLong()));
        break;
      case QMetaType::Float:
        rc = sqlite3_bind_double(stmt, index, value.toDouble());
        break;
      case QMetaType::QString: {
        // Writes the text behind those already bound and moves `used` on. The pointer is never
        // null, even for an empty text; SQLite would take a null pointer as NULL rather than as an
        // empty string.
        const auto& text = *static_cast<const QString*>(value.constData());
        char* const from = utf8 + used;
        const char* const end = encoder.appendToBuffer(from, text);
        used += end - from;
        rc = sqlite3_bind_text(stmt, index, from, int(end - from), SQLITE_STATIC);
        break;
      }
      case QMetaType::QByteArray: {
        // The caller's value outlives the statement's run.
        const auto& bytes = *static_cast<const QByteArray*>(value.constData());
        rc = sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
        break;
      }
      case QMetaType::QDateTime: {
        // Stored as whole seconds since 1970 in UTC, so the milliseconds are lost: one minute and
        // 900 ms after the epoch gives 60. An invalid date becomes NULL.
        const QDateTime dt = value.toDateTime();
        rc = dt.isValid() ? sqlite3_bind_int64(stmt, index, dt.toSecsSinceEpoch())
                          : sqlite3_bind_null(stmt, index);
        break;
      }
      default:
        throw LocalFailureException(QStringLiteral("cannot bind a value of type %1 to parameter %2")
                                        .arg(QString::fromLatin1(value.metaType().name()))
                                        .arg(index));
    }
  }
  if (rc != SQLITE_OK) throw LocalFailureException(QString::fromUtf8(sqlite3_errstr(rc)));
}

}  // namespace

void SqliteConnection::run(const QString& sql, const QVariantList& params,
                           const std::function<void(sqlite3_stmt*)>& onRow) {
  QVarLengthArray<char, 1024> utf8;  // outlives the stepping
  bindAndStep(
      sql,
      [&](sqlite3_stmt* stmt) {
        // Checked before binding, so that a wrong count is reported with both numbers and not as
        // SQLite's range error.
        const int expected = sqlite3_bind_parameter_count(stmt);
        if (expected != params.size())
          throw LocalFailureException(QStringLiteral("the statement takes %1 parameters, %2 given")
                                          .arg(expected)
                                          .arg(params.size()));
        // One UTF-16 unit needs at most 3 bytes of UTF-8, and a surrogate pair needs 4 for its two
        // units. "é€" reserves 6 bytes and uses 5.
        qsizetype room = 0;
        for (const auto& p : params)
          if (p.metaType().id() == QMetaType::QString)
            room += 3 * static_cast<const QString*>(p.constData())->size();
        utf8.resize(room);  // never again while bound: the texts must not move
        qsizetype used = 0;
        // Stateless, so that half a surrogate pair at the end of one text is not carried into the
        // next parameter.
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        for (int i = 0; i < params.size(); ++i)
          bindOne(stmt, i + 1, params[i], encoder, utf8.data(), used);
        return int(params.size());
      },
      onRow);
}

// The common path of run and insertRows. `bind` returns how many values it bound, which must equal
// the statement's parameter count: SQLite would treat an unbound parameter as NULL without
// complaint. `onRow` may be empty, in which case rows are stepped over. The data behind the
// bindings must live until this returns.
void SqliteConnection::bindAndStep(const QString& sql,
                                   const std::function<int(sqlite3_stmt*)>& bind,
                                   const std::function<void(sqlite3_stmt*)>& onRow) {
  Prepared c = prepare(sql);
  TableSet stepWrites;
  try {
    const int given = bind(c.stmt);
    const int expected = sqlite3_bind_parameter_count(c.stmt);
    if (given != expected)
      throw LocalFailureException(QStringLiteral("the statement takes %1 parameters, %2 given")
                                      .arg(expected)
                                      .arg(given));
    // Collecting starts again for the run itself, to catch tables that only the update hook sees.
    collectInto(&stepWrites);
    for (;;) {
      const int rc = step(c.stmt);
      if (rc == SQLITE_DONE) break;
      if (rc == SQLITE_ROW) {
        if (onRow) onRow(c.stmt);
        continue;
      }
      m_collecting = nullptr;
      // The error text is read before release resets or finalises the statement.
      fail(rc);
    }
    m_collecting = nullptr;
  } catch (...) {
    // Also covers an exception from `bind` or `onRow`. Left set, the pointer would lead into the
    // destroyed stepWrites, and an entry not released would stay marked in use.
    m_collecting = nullptr;
    release(c);
    throw;
  }
  // The compile-time tables are added whether or not a row changed, so an UPDATE that matches
  // nothing still reports its table.
  stepWrites.unite(c.tableWrites());
  release(c);
  noteStatementDone(stepWrites);
}

namespace {

// Binds straight from the values: a text as its UTF-16 characters, held (shared, not copied)
// until the statement has been stepped.
class StatementBinder final : public RowBinder {
 public:
  // `values` must cover all values of the statement: the bound pointers lead to the held texts,
  // which must stay in place.
  StatementBinder(sqlite3_stmt* stmt, int values) : m_stmt(stmt) { m_texts.reserve(values); }
  int bound() const { return m_index; }

  // SQLite numbers parameters from 1, hence the increment before use. The calls fill the
  // placeholders strictly in order.
  RowBinder& null() override { return check(sqlite3_bind_null(m_stmt, ++m_index)); }
  RowBinder& integer(qint64 v) override { return check(sqlite3_bind_int64(m_stmt, ++m_index, v)); }
  RowBinder& real(double v) override { return check(sqlite3_bind_double(m_stmt, ++m_index, v)); }
  RowBinder& text(const QString& v) override {
    // Null and empty strings are both bound as an empty text; only null() writes NULL.
    if (v.isEmpty()) return check(sqlite3_bind_text(m_stmt, ++m_index, "", 0, SQLITE_STATIC));
    // Reserved for every value of the statement: the held texts never move.
    m_texts.push_back(v);
    return check(sqlite3_bind_text16(m_stmt, ++m_index, m_texts.back().utf16(),
                                     int(v.size() * sizeof(char16_t)), SQLITE_STATIC));
  }

 private:
  RowBinder& check(int rc) {
    if (rc != SQLITE_OK) throw LocalFailureException(QString::fromUtf8(sqlite3_errstr(rc)));
    return *this;
  }
  sqlite3_stmt* m_stmt;
  int m_index = 0;
  std::vector<QString> m_texts;
};

}  // namespace

// Splits the rows into statements of at most rowsPerStatement(perRow) rows. If that were 100, 250
// rows would run as 100, 100 and 50. No transaction is opened here, so outside one each chunk
// commits by itself, and a failure leaves the earlier chunks in place. `bindRow` must bind exactly
// `perRow` values for its row.
void SqliteConnection::insertRows(const QString& prefix, int perRow, const QString& suffix,
                                  qsizetype rows,
                                  const std::function<void(qsizetype, RowBinder&)>& bindRow) {
  const qsizetype most = rowsPerStatement(perRow);
  QString fullSql;
  for (qsizetype from = 0; from < rows; from += most) {
    const qsizetype n = std::min(most, rows - from);
    // The full-size text is built once and repeated, so each further full chunk finds its
    // statement in the cache.
    if (n == most && fullSql.isEmpty()) fullSql = multiRowStatement(prefix, perRow, n, suffix);
    const QString sql = n == most ? fullSql : multiRowStatement(prefix, perRow, n, suffix);
    // The binder holds the bound texts, so it lives until the statement has been stepped.
    std::optional<StatementBinder> row;
    bindAndStep(
        sql,
        [&](sqlite3_stmt* stmt) {
          row.emplace(stmt, int(n) * perRow);
          for (qsizetype i = from; i < from + n; ++i) bindRow(i, *row);
          return row->bound();
        },
        {});
  }
}

// Called after each statement that succeeded, including BEGIN, COMMIT and SAVEPOINT themselves. It
// asks SQLite whether a transaction is open instead of trusting m_depth, so a BEGIN run as plain
// SQL is handled too.
void SqliteConnection::noteStatementDone(const TableSet& writes) {
  if (sqlite3_get_autocommit(m_db)) {
    // No transaction is open any more: whatever it wrote has committed.
    for (const auto& frame : m_frames) m_committed.unite(frame);
    m_frames.clear();
    m_committed.unite(writes);
    return;
  }
  // BEGIN has just turned autocommit off, so the transaction's first frame is made here.
  if (m_frames.empty()) m_frames.emplace_back();
  m_frames.back().unite(writes);
}

void SqliteConnection::execute(const QString& sql, const QVariantList& params) {
  run(sql, params, {});
}

QList<SqlRow> SqliteConnection::select(const QString& sql, const QVariantList& params) {
  QList<SqlRow> rows;
  QStringList names;
  run(sql, params, [&](sqlite3_stmt* stmt) {
    const int columns = sqlite3_column_count(stmt);
    // The names are the same for each row, so they are read with the first one; an empty result
    // never reads them.
    if (names.isEmpty()) {
      names.reserve(columns);
      for (int i = 0; i < columns; ++i) names << QString::fromUtf8(sqlite3_column_name(stmt, i));
    }
    SqlRow row;
    for (int i = 0; i < columns; ++i) row.insert(names[i], columnValue(stmt, i));
    rows.append(std::move(row));
  });
  return rows;
}

namespace {

// A thin view of the statement's current row. It reads from SQLite on each call, so it must not be
// kept past the callback: the next step replaces the row.
class StatementRow final : public RowView {
 public:
  explicit StatementRow(sqlite3_stmt* stmt) : m_stmt(stmt) {}
  bool isNull(int column) const override {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
  }
  qint64 toInt(int column) const override { return sqlite3_column_int64(m_stmt, column); }
  double toDouble(int column) const override { return sqlite3_column_double(m_stmt, column); }
  QString toText(int column) const override {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString();
  }

 private:
  sqlite3_stmt* m_stmt;
};

}  // namespace

void SqliteConnection::selectEach(const QString& sql, const QVariantList& params,
                                  const std::function<void(const RowView&)>& onRow) {
  run(sql, params, [&](sqlite3_stmt* stmt) { onRow(StatementRow(stmt)); });
}

// Compiles and runs one statement at a time, so a later one can use a table that an earlier one
// created. Rows are discarded and nothing is cached. It opens no transaction: when a statement
// fails, the earlier ones keep their effect unless the script or the caller began one.
void SqliteConnection::executeScript(const QString& sql) {
  const QByteArray text = sql.toUtf8();
  const char* next = text.constData();
  while (next && *next) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    TableSet writes;
    collectInto(&writes);
    int rc = sqlite3_prepare_v2(m_db, next, -1, &stmt, &tail);
    // A tail of blanks or comments compiles to no statement; it is skipped and the loop goes on
    // from `tail`.
    if (rc == SQLITE_OK && stmt) {
      while ((rc = step(stmt)) == SQLITE_ROW) {
      }
    }
    m_collecting = nullptr;
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) fail(rc);
    noteStatementDone(writes);
    next = tail;
  }
}

qint64 SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

int SqliteConnection::changes() const { return sqlite3_changes(m_db); }

// Runs `fn` in a transaction, or in a savepoint when one made here is already open. An exception
// from `fn` undoes that level and is passed on, so an outer level can catch it and still commit
// its own work.
void SqliteConnection::transaction(const std::function<void()>& fn) {
  // For undoing only: a failure here is swallowed so that the caller gets the first exception,
  // which tells the cause.
  auto quietly = [this](const char* sql) {
    if (sqlite3_get_autocommit(m_db)) return;  // SQLite already rolled everything back
    try {
      execute(QString::fromLatin1(sql));
    } catch (const LocalFailureException&) {
    }
  };
  if (m_depth == 0) {
    execute(QStringLiteral("BEGIN"));
    m_depth = 1;
    try {
      fn();
    } catch (...) {
      m_depth = 0;
      quietly("ROLLBACK");
      m_frames.clear();
      throw;
    }
    m_depth = 0;
    try {
      execute(QStringLiteral("COMMIT"));
    } catch (...) {
      // A COMMIT that fails, for example because the file is busy, can leave the transaction open;
      // without this the next BEGIN would fail.
      quietly("ROLLBACK");
      m_frames.clear();
      throw;
    }
    return;
  }

  // The depth makes the names of open savepoints distinct: the first nested call uses
  // kelvu_savepoint_1, one inside it kelvu_savepoint_2.
  const QString name = QStringLiteral("kelvu_savepoint_%1").arg(m_depth);
  execute(QStringLiteral("SAVEPOINT ") + name);
  m_frames.emplace_back();
  ++m_depth;
  try {
    fn();
  } catch (...) {
    --m_depth;
    // If SQLite has rolled back the whole transaction, the savepoint is gone and onRollback has
    // emptied the frames, so nothing is left to undo.
    if (!sqlite3_get_autocommit(m_db)) {
      if (m_frames.size() > 1) m_frames.pop_back();
      // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes it.
      quietly(QStringLiteral("ROLLBACK TO %1").arg(name).toLatin1().constData());
      quietly(QStringLiteral("RELEASE %1").arg(name).toLatin1().constData());
    }
    throw;
  }
  --m_depth;
  execute(QStringLiteral("RELEASE ") + name);
  // The inner writes now share the outer level's fate: frames [{a}, {b}] become [{a, b}], and
  // reach m_committed only with the outer COMMIT.
  if (m_frames.size() > 1) {
    auto top = std::move(m_frames.back());
    m_frames.pop_back();
    m_frames.back().unite(top);
  }
}

// All or nothing: the first failing statement undoes those before it. Inside an open transaction
// only this batch is undone.
void SqliteConnection::batch(const QList<Statement>& statements) {
  transaction([&] {
    for (const auto& s : statements) execute(s.sql, s.params);
  });
}

// SQLite calls `stop` about every 1000 steps of its virtual machine, on the thread running the
// statement. When it returns true the statement fails as interrupted, which surfaces from `fn` as
// LocalFailureException. `stop` must not use this connection.
void SqliteConnection::interruptible(const std::function<bool()>& stop,
                                     const std::function<void()>& fn) {
  sqlite3_progress_handler(
      m_db, 1000,
      [](void* check) { return (*static_cast<const std::function<bool()>*>(check))() ? 1 : 0; },
      const_cast<std::function<bool()>*>(&stop));
  // Removes the handler when `fn` throws as well, since it points to the caller's `stop`. A
  // connection has a single handler, so calls must not be nested: the inner one would remove the
  // outer one's.
  struct Off {
    sqlite3* db;
    ~Off() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
  } off{m_db};
  fn();
}

// Suits only the options that take an integer and a pointer for the resulting value; others expect
// different arguments.
void SqliteConnection::setConfig(int option, int value) {
  int previous = 0;
  const int rc = sqlite3_db_config(m_db, option, value, &previous);
  if (rc != SQLITE_OK) fail(rc);
}

// Hands over the lower-cased names of the tables written since the last call and starts afresh.
// Writes of a transaction still open stay in m_frames and appear after its commit. The ids remain
// valid.
QSet<QString> SqliteConnection::takeCommittedWrites() {
  QSet<QString> out;
  m_committed.forEach([&](int id) { out.insert(m_tableNames[id]); });
  m_committed = {};
  return out;
}

}  // namespace kelvu::db
