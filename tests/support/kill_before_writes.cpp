/*
 * Counts writes down and ends the process with SIGKILL at the chosen one. Changes to the wrapped
 * store and commits of a hooked database pass through the same beforeAWrite(), so one number
 * ranges over both in the order they happen. runChild() is the parent's side: it starts the same
 * executable and tells how it ended.
 */
#include "support/kill_before_writes.h"

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <atomic>
#include <chrono>

#include "infrastructure/datasources/app_database.h"
#include "infrastructure/datasources/sqlite_connection.h"
#include "support/async.h"

namespace kelvu::test {

namespace {

// The writes the process may still make; the next one kills it. The database's worker thread
// counts too.
std::atomic<int> g_writesLeft{-1};

// After killBeforeWrite(2) two writes bring the counter from 2 to 0; the third finds 0 and dies
// before it takes effect. SIGKILL cannot be caught, so no destructor or flush runs.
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
          // SQLite calls the hook before the commit is done, and the 0 returned below lets it go
          // on; any other value would turn it into a rollback.
          beforeAWrite();
          return 0;
        },
        nullptr);
  }));
}

bool runChild(const QHash<QString, QString>& env) {
  QProcess child;
  // setProcessEnvironment replaces the whole environment, so the child's starts as a copy of this
  // process's.
  auto environment = QProcessEnvironment::systemEnvironment();
  for (auto it = env.begin(); it != env.end(); ++it) environment.insert(it.key(), it.value());
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.setStandardOutputFile(QProcess::nullDevice());
  child.start(QCoreApplication::applicationFilePath(), {});
  EXPECT_TRUE(child.waitForStarted());
  EXPECT_TRUE(waitUntil([&] { return child.state() == QProcess::NotRunning; },
                        std::chrono::seconds(120)));
  const bool killed = child.exitStatus() == QProcess::CrashExit;
  if (!killed) EXPECT_EQ(child.exitCode(), 0) << "the child did not end whole";
  return killed;
}

}  // namespace kelvu::test
