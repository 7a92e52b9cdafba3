#include "infrastructure/datasources/database.h"

#include <QMetaObject>
#include <utility>

#include "core/activity.h"

#include "infrastructure/datasources/cipher_vfs.h"
#include "infrastructure/datasources/sqlite_connection.h"

namespace kelvu::db {

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this == &other) return *this;
  cancel();
  m_db = std::move(other.m_db);
  m_id = other.m_id;
  m_alive = std::move(other.m_alive);
  other.m_id = 0;
  return *this;
}

void Subscription::cancel() {
  if (!m_alive) return;
  *m_alive = false;
  if (m_db) {
    Database* db = m_db.data();
    const int id = m_id;
    db->postToWorker([db, id] { db->removeWatch(id); });
  }
  m_alive.reset();
  m_db.clear();
  m_id = 0;
}

Database::Database(DatabaseOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
  m_thread.setObjectName(QStringLiteral("database"));
  m_worker = new QObject;
  m_worker->moveToThread(&m_thread);
  m_thread.start();
}

Database::~Database() { stopWorker(); }

void Database::stopWorker() {
  if (!m_thread.isRunning()) return;
  // The connection belongs to the worker: close it there, then stop the thread.
  QMetaObject::invokeMethod(
      m_worker,
      [this] {
        m_watches.clear();
        m_connection.reset();
      },
      Qt::BlockingQueuedConnection);
  m_thread.quit();
  m_thread.wait();
  // Its thread has ended: nothing runs on it any more. A deletion left to the thread would be
  // lost when the database goes after the application's event loops (at the process's exit).
  delete std::exchange(m_worker, nullptr);
}

// Every function posted between the threads counts as pending work until it ran or was
// discarded; one posted from inside another is counted before the outer one ends, so a call,
// the refresh of the watches it touched and their deliveries count without a gap.
void Database::postToWorker(std::function<void()> fn) {
  if (!m_thread.isRunning()) return;
  QMetaObject::invokeMethod(
      m_worker, [mark = activity::Mark(), fn = std::move(fn)] { fn(); }, Qt::QueuedConnection);
}

void Database::postToOwner(std::function<void()> fn) {
  QMetaObject::invokeMethod(
      this, [mark = activity::Mark(), fn = std::move(fn)] { fn(); }, Qt::QueuedConnection);
}

QCoro::Task<> Database::runJob(std::function<void(Connection&)> fn) {
  std::exception_ptr error;
  co_await JobAwaiter<void>{this, [&fn](Connection& c) { fn(c); }, &error};
  if (error) std::rethrow_exception(error);
}

void Database::submit(Job job, Done done) {
  postToWorker([this, job = std::move(job), done = std::move(done)] {
    std::exception_ptr error;
    try {
      ensureOpen();
      job(*m_connection);
    } catch (...) {
      error = std::current_exception();
    }
    // Writes of a failed job may have committed before it failed (autocommit statements).
    announceWrites();
    postToOwner([done, error] { done(error); });
  });
}

void Database::ensureOpen() {
  if (m_connection) return;
  if (m_workerOpenError) std::rethrow_exception(m_workerOpenError);
  try {
    const QString path = m_options.locate ? m_options.locate() : QStringLiteral(":memory:");
    cipher::registerVfs();
    auto connection = std::make_unique<SqliteConnection>(path, QLatin1String(cipher::kVfsName));
    if (m_options.setUp) m_options.setUp(*connection);
    cipher::prepareConnection(connection->handle());
    if (m_options.schemaVersion > 0) {
      const auto row = connection->selectOne(QStringLiteral("PRAGMA user_version"));
      const int stored = row ? row->first().toInt() : 0;
      OpeningDetails details;
      if (stored != 0) details.versionBefore = stored;
      details.versionNow = m_options.schemaVersion;
      if (stored == 0) {
        if (m_options.onCreate) m_options.onCreate(*connection);
      } else if (stored != m_options.schemaVersion) {
        if (m_options.onUpgrade) m_options.onUpgrade(*connection, stored, m_options.schemaVersion);
      }
      if (m_options.beforeOpen) m_options.beforeOpen(*connection, details);
      if (stored != m_options.schemaVersion)
        connection->execute(
            QStringLiteral("PRAGMA user_version = %1").arg(m_options.schemaVersion));
    }
    connection->takeCommittedWrites();
    m_connection = std::move(connection);
  } catch (...) {
    m_workerOpenError = std::current_exception();
    const auto error = m_workerOpenError;
    postToOwner([this, error] {
      m_openingError = error;
      emit openingFailed();
    });
    throw;
  }
  postToOwner([this] { emit opened(); });
}

void Database::announceWrites() {
  if (!m_connection) return;
  const QSet<QString> written = m_connection->takeCommittedWrites();
  if (written.isEmpty()) return;
  bool any = false;
  for (auto& [id, watch] : m_watches) {
    if (watch.tables.intersects(written)) {
      watch.dirty = true;
      any = true;
    }
  }
  // One refresh behind the calls already queued: a burst of writes re-runs each query once.
  if (any && !m_refreshQueued) {
    m_refreshQueued = true;
    postToWorker([this] { refreshDirty(); });
  }
}

void Database::refreshDirty() {
  m_refreshQueued = false;
  if (!m_connection) return;
  for (auto& [id, watch] : m_watches) {
    if (!watch.dirty) continue;
    watch.dirty = false;
    watch.refresh(m_connection.get(), {});
  }
  // A query may not write, but a user function could; keep the books straight.
  announceWrites();
}

int Database::addWatch(QStringList tables,
                       std::function<void(Connection*, std::exception_ptr)> refresh) {
  const int id = m_nextWatchId++;
  QSet<QString> names;
  for (const auto& t : tables) names.insert(t.toLower());
  postToWorker([this, id, names, refresh = std::move(refresh)] {
    try {
      ensureOpen();
    } catch (...) {
      refresh(nullptr, std::current_exception());
      return;
    }
    auto& watch = m_watches[id];
    watch.tables = names;
    watch.refresh = refresh;
    watch.refresh(m_connection.get(), {});
  });
  return id;
}

void Database::removeWatch(int id) { m_watches.erase(id); }

}  // namespace kelvu::db

#include "moc_database.cpp"
