#include "support/plain_sqlite_connection.h"

namespace kelvu::test {

PlainSqliteConnection::PlainSqliteConnection(const QString& path) {
  if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_close(m_db);
    m_db = nullptr;
    throw LocalFailureException(message);
  }
  sqlite3_extended_result_codes(m_db, 1);
  sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  executeScript(QStringLiteral("PRAGMA foreign_keys = ON;"));
}

PlainSqliteConnection::~PlainSqliteConnection() { sqlite3_close(m_db); }

void PlainSqliteConnection::fail() const {
  throw LocalFailureException(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

QList<db::SqlRow> PlainSqliteConnection::run(const QString& sql, const QVariantList& params) {
  m_statements << sql;
  sqlite3_stmt* stmt = nullptr;
  const QByteArray text = sql.toUtf8();
  if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
    fail();
  struct Finalizer {
    sqlite3_stmt* s;
    ~Finalizer() { sqlite3_finalize(s); }
  } finalizer{stmt};

  for (int i = 0; i < params.size(); ++i) {
    const QVariant& v = params[i];
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
      rc = sqlite3_bind_null(stmt, i + 1);
    } else {
      switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
          rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
          break;
        case QMetaType::Double:
        case QMetaType::Float:
          rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
          break;
        case QMetaType::QByteArray: {
          const QByteArray blob = v.toByteArray();
          rc = sqlite3_bind_blob(stmt, i + 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
          break;
        }
        default: {
          const QByteArray utf8 = v.toString().toUtf8();
          rc = sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
      }
    }
    if (rc != SQLITE_OK) fail();
  }

  QList<db::SqlRow> rows;
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail();
    db::SqlRow row;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      const QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
          row.insert(name, QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, c)));
          break;
        case SQLITE_FLOAT:
          row.insert(name, sqlite3_column_double(stmt, c));
          break;
        case SQLITE_TEXT:
          row.insert(name,
                     QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                       sqlite3_column_bytes(stmt, c)));
          break;
        case SQLITE_BLOB:
          row.insert(name, QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, c)),
                                      sqlite3_column_bytes(stmt, c)));
          break;
        default:
          row.insert(name, QVariant());
      }
    }
    rows << row;
  }
  return rows;
}

void PlainSqliteConnection::execute(const QString& sql, const QVariantList& params) {
  run(sql, params);
}

void PlainSqliteConnection::executeScript(const QString& sql) {
  m_statements << sql;
  char* error = nullptr;
  if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    const QString message = QString::fromUtf8(error);
    sqlite3_free(error);
    throw LocalFailureException(message);
  }
}

QList<db::SqlRow> PlainSqliteConnection::select(const QString& sql, const QVariantList& params) {
  return run(sql, params);
}

qint64 PlainSqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

int PlainSqliteConnection::changes() const { return sqlite3_changes(m_db); }

void PlainSqliteConnection::transaction(const std::function<void()>& fn) {
  const QString savepoint = QStringLiteral("sp_%1").arg(m_depth);
  executeScript(m_depth == 0 ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT ") + savepoint);
  ++m_depth;
  try {
    fn();
  } catch (...) {
    --m_depth;
    try {
      executeScript(m_depth == 0 ? QStringLiteral("ROLLBACK")
                                 : QStringLiteral("ROLLBACK TO ") + savepoint +
                                       QStringLiteral("; RELEASE ") + savepoint);
    } catch (...) {
    }
    throw;
  }
  --m_depth;
  executeScript(m_depth == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + savepoint);
}

}  // namespace kelvu::test
