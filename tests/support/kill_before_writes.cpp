#include "support/kill_before_writes.h"

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>

#include "infrastructure/datasources/app_database.h"
#include "infrastructure/datasources/sqlite_connection.h"
#include "support/async.h"

namespace kelvu::test {

namespace {

// The writes the process may still make; the next one kills it. The database's worker thread
// counts too.
std::atomic<int> g_writesLeft{-1};

void beforeAWrite() {
  if (g_writesLeft.load() < 0) return;
  if (g_writesLeft.fetch_sub(1) == 0) ::kill(::getpid(), SIGKILL);
}

}  // namespace

void killBeforeWrite(int writes) { g_writesLeft = writes; }

QCoro::Task<QHash<QString, QString>> KilledBeforeWrites::readAll() { return m_store->readAll(); }

QCoro::Task<> KilledBeforeWrites::write(QString key, QString value) {
  beforeAWrite();
  return m_store->write(std::move(key), std::move(value));
}

QCoro::Task<> KilledBeforeWrites::remove(QString key) {
  beforeAWrite();
  return m_store->remove(std::move(key));
}

QCoro::Task<> KilledBeforeWrites::removeAll() {
  beforeAWrite();
  return m_store->removeAll();
}

void countCommitsAsWrites(AppDatabase& db) {
  await(db.run([](db::Connection& c) {
    sqlite3_commit_hook(
        dynamic_cast<db::SqliteConnection&>(c).handle(),
        [](void*) {
          beforeAWrite();
          return 0;
        },
        nullptr);
  }));
}

}  // namespace kelvu::test
