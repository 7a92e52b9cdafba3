// A process killed in the middle of a write transaction leaves an encrypted file that opens,
// passes the integrity check and holds exactly what was committed before.
// ctest-label: integration
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "infrastructure/datasources/cipher_vfs.h"
#include "infrastructure/datasources/sqlite_connection.h"

using namespace kelvu;
using namespace kelvu::db;

namespace {

constexpr int kCommitsPerRun = 5;
constexpr int kRowsPerCommit = 40;
const char* const kChildPathVariable = "KELVU_CRASH_CHILD_DB";

std::unique_ptr<SqliteConnection> openEncrypted(const QString& path) {
  cipher::registerVfs();
  auto c = std::make_unique<SqliteConnection>(path, QLatin1String(cipher::kVfsName));
  c->execute("PRAGMA cipher = 'sqlcipher';");
  c->execute("PRAGMA legacy = 4;");
  c->execute("PRAGMA key = 'crash-test-key';");
  cipher::prepareConnection(c->handle());
  return c;
}

// The child: commits a few transactions, then writes inside one that never ends until killed.
// It runs before main() when the test starts it, so it never shows up among the tests.
void writeUntilKilled(const QString& path) {
  auto c = openEncrypted(path);
  // A tiny page cache makes SQLite write changed pages into the file before the commit, so the
  // killed transaction has to be rolled back from the journal.
  c->execute("PRAGMA cache_size = 8");
  c->executeScript(
      "CREATE TABLE IF NOT EXISTS commits (id INTEGER PRIMARY KEY);"
      "CREATE TABLE IF NOT EXISTS ledger (id INTEGER PRIMARY KEY, commit_id INTEGER NOT NULL,"
      "  amount INTEGER NOT NULL, note TEXT NOT NULL);");
  const int before = c->selectOne("SELECT count(*) FROM commits")->first().toInt();
  for (int i = before + 1; i <= before + kCommitsPerRun; ++i) {
    c->transaction([&] {
      c->execute("INSERT INTO commits (id) VALUES (?)", {i});
      for (int r = 0; r < kRowsPerCommit; ++r)
        c->execute("INSERT INTO ledger (commit_id, amount, note) VALUES (?, 1, ?)",
                   {i, QString(300, QChar('a' + r % 26))});
    });
  }
  c->transaction([&] {
    c->execute("UPDATE ledger SET amount = amount + 1000, note = 'rewritten'");
    c->execute("DELETE FROM commits");
    for (int n = 0;; ++n) {
      c->execute("INSERT INTO ledger (commit_id, amount, note) VALUES (-1, 7, ?)",
                 {QString(500, QChar('z'))});
      // How far it got, so that the test kills it at a depth instead of after a time.
      if (n == 200 || n == 600 || n == 2400 || n == 9600) {
        std::printf("wrote %d\n", n);
        std::fflush(stdout);
      }
    }
  });
}

const bool g_child = [] {
  const QString path = qEnvironmentVariable(kChildPathVariable);
  if (path.isEmpty()) return false;
  writeUntilKilled(path);
  std::_Exit(1);
}();

TEST(DatabaseCrash, KilledMidTransactionKeepsTheLastCommittedState) {
  QTemporaryDir dir;
  const QString path = dir.filePath("crash.enc");
  // Kill soon after the transaction started writing, and later when it has written more.
  const int writtenRows[] = {200, 600, 2400, 9600};
  int committed = 0;
  for (const int written : writtenRows) {
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildPathVariable, path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    const QByteArray mark = "wrote " + QByteArray::number(written) + "\n";
    while (!out.contains(mark)) {
      ASSERT_TRUE(child.waitForReadyRead(30000)) << out.toStdString();
      out += child.readAllStandardOutput();
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    committed += kCommitsPerRun;

    // The interrupted transaction left a journal behind; opening rolls it back.
    EXPECT_GT(QFileInfo(path + "-journal").size(), 0) << "killed after " << written << " rows";
    auto c = openEncrypted(path);
    EXPECT_EQ(c->selectOne("PRAGMA integrity_check")->first().toString(), "ok");
    const auto row = *c->selectOne(
        "SELECT (SELECT count(*) FROM commits) AS commits, count(*) AS rows, sum(amount) AS sum,"
        " sum(note = 'rewritten') AS rewritten, max(commit_id) AS last FROM ledger");
    EXPECT_EQ(row.value("commits").toInt(), committed) << "killed after " << written << " rows";
    EXPECT_EQ(row.value("rows").toInt(), committed * kRowsPerCommit);
    EXPECT_EQ(row.value("sum").toInt(), committed * kRowsPerCommit);
    EXPECT_EQ(row.value("rewritten").toInt(), 0);
    EXPECT_EQ(row.value("last").toInt(), committed);
  }
}

}  // namespace
