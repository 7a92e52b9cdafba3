// The application's database handle: where its file lives, the move of the older file, the
// set-up, the opening sequence's log, waitForMigration and clearDatabase.
// ctest-label: integration
#include "infrastructure/datasources/app_database.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "core/logging.h"
#include "support/async.h"
#include "support/paths.h"

using namespace kelvu;
using namespace kelvu::db;
using kelvu::test::await;

namespace {

// Stand-in schema: the eighteen tables with one column each, and one index.
SchemaHooks testSchema(int* upgrades = nullptr) {
  // The caller's int is captured by raw pointer and written during opening, so it has to live
  // until the opening is over.
  SchemaHooks s;
  s.createAll = [](Connection& c) {
    for (const auto& t : AppDatabase::tablesInClearingOrder())
      c.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (\"id\" INTEGER NOT NULL "
                               "PRIMARY KEY, \"v\" TEXT NULL)")
                    .arg(t));
    // Unlike the tables, the index has no IF NOT EXISTS, so createAll fails where the index is
    // already there.
    c.execute("CREATE INDEX idx_clients_v ON clients (v)");
  };
  s.onUpgrade = [upgrades](Connection&, int from, int to) {
    // Packs both versions into one number: an upgrade from 7 to 17 gives 7 * 100 + 17 = 717. It
    // stays at the caller's value when no upgrade runs.
    if (upgrades) *upgrades = from * 100 + to;
  };
  return s;
}

// The child: a transaction on the database of `folder` that has written over part of the file
// when the process is killed, which leaves its journal behind, hot. It runs before main() when
// the test starts it.
const char* const kHotJournalFolder = "KELVU_HOT_JOURNAL_CHILD_DIR";
// Runs as a static initialiser in every start of this binary. Without the variable it returns
// false at once and the tests go on as usual; with it, the process never reaches main().
const bool g_hotJournalChild = [] {
  const QString folder = qEnvironmentVariable(kHotJournalFolder);
  if (folder.isEmpty()) return false;
  // Qt keeps references to argc and argv, so they are locals that outlive the application object;
  // main's own arguments are not available yet.
  int argc = 1;
  char name[] = "hot_journal_child";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  AppDatabaseOptions o;
  o.documentsDir = folder;
  o.schema = testSchema();
  AppDatabase db(o);
  await(db.run([](Connection& c) {
    // A cache of a few pages spills the transaction's pages to the file before it commits.
    c.execute("PRAGMA cache_size = 2");
    c.execute("BEGIN");
    // Row 1 is the committed one, so overwriting it lets the parent see whether the rollback
    // really happened.
    c.execute("UPDATE clients SET v = 'never committed' WHERE id = 1");
    // Ids 2 to 2999 make 2998 rows of 200 characters, about 600,000 characters, far beyond a cache
    // of two pages.
    for (int i = 2; i < 3000; ++i)
      c.execute("INSERT INTO clients (id, v) VALUES (?, ?)", {i, QString(200, QLatin1Char('x'))});
    ::kill(::getpid(), SIGKILL);
  }));
  // Reached only if the kill did not end the process. It is a normal exit, so the parent's check
  // for a crash exit fails, and the child does not go on to run the tests itself.
  std::_Exit(1);
}();

// Each test gets its own temporary folder. Calling make() again over that folder plays the next
// start of the program on the files the last one left.
class AppDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(docs.isValid()); }

  // Only builds the handle. The file is opened by the first run() or waitForMigration(), so a test
  // can still arrange files or start a log capture in between.
  std::unique_ptr<AppDatabase> make(QString passphrase = kDefaultDatabasePassphrase,
                                    int* upgrades = nullptr) {
    AppDatabaseOptions o;
    o.documentsDir = docs.path();
    o.passphrase = passphrase;
    o.schema = testSchema(upgrades);
    return std::make_unique<AppDatabase>(o);
  }
  QString path() const { return docs.filePath("KELVU/data.enc"); }
  QString older() const { return docs.filePath("db_encrypted.sqlite"); }

  // A database file of version `version` holding one client row, written at `where`.
  void makeFile(const QString& where, int version, const QString& note) {
    // The file is written by a real AppDatabase in a scratch folder, so it has the genuine
    // encrypted format under the default passphrase, and is then moved to its place.
    QTemporaryDir other;
    AppDatabaseOptions o;
    o.documentsDir = other.path();
    o.schema = testSchema();
    {
      // The inner scope destroys the handle, closing the file before it is renamed.
      AppDatabase db(o);
      await(db.run([&](Connection& c) {
        c.execute("INSERT INTO clients (id, v) VALUES (1, ?)", {note});
        c.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
      }));
    }
    // QFile::rename does not overwrite, so nothing may exist at the target, and its folder has to
    // be there already.
    ASSERT_TRUE(QFile::rename(other.filePath("KELVU/data.enc"), where));
  }

  // Opens the database if it is not open yet. The row is dereferenced unchecked, so clients must
  // hold id 1.
  static QString note(AppDatabase& db) {
    return await(db.run([](Connection& c) {
      return c.selectOne("SELECT v FROM clients WHERE id = 1")->first().toString();
    }));
  }

  QTemporaryDir docs;
};

TEST_F(AppDatabaseTest, FirstAndSecondStartLogTheirOpening) {
  {
    LogCapture log;
    auto db = make();
    EXPECT_FALSE(QDir(docs.filePath("KELVU")).exists()) << "constructing opens nothing";
    await(db->waitForMigration());
    EXPECT_TRUE(db->isReady());
    const QStringList expected{
        "No existing database found. Creating a new database at: " + path(),
        "Database: SQLCipher encryption enabled",
        "Database onCreate triggered - creating all tables",
        "Database onCreate completed - all tables created",
        "Database was created",
        "Current database version: 0",
    };
    QStringList lines = log.lines();
    // Keeps only the expected lines, so the comparison covers their order and repeats but
    // tolerates other log output.
    lines.removeIf([&](const QString& l) { return !expected.contains(l); });
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(log.contains(kDefaultDatabasePassphrase));
  }
  LogCapture log;
  auto db = make();
  await(db->waitForMigration());
  EXPECT_TRUE(log.contains("Old database file not found. Using existing new database: " + path()));
  EXPECT_TRUE(log.contains("Database opened without changes"));
  // The logged version is the one found before any set-up: 0 for the new file above, 17 now.
  EXPECT_TRUE(log.contains("Current database version: 17"));
  EXPECT_FALSE(log.contains("onCreate"));
  // The file is the encrypted format.
  QFile f(path());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // A plain SQLite file begins with this text, so its absence shows that the header is encrypted
  // too.
  EXPECT_FALSE(f.readAll().contains("SQLite format 3"));
}

TEST_F(AppDatabaseTest, TheOlderFileIsMovedOnlyWhenTheNewOneIsMissing) {
  // Older file alone: moved, not copied, opened with the same passphrase, upgraded.
  makeFile(older(), 7, "from the old version");
  {
    LogCapture log;
    int upgrades = 0;
    auto db = make(kDefaultDatabasePassphrase, &upgrades);
    // Reading the note is what triggers the opening, so it has to come before the check of
    // upgrades.
    EXPECT_EQ(note(*db), "from the old version");
    EXPECT_EQ(upgrades, 717);
    EXPECT_TRUE(log.contains("Migration successful. Database moved to: " + path()));
    EXPECT_TRUE(log.contains("Database was upgraded"));
    EXPECT_TRUE(log.contains("Current database version: 7"));
    EXPECT_FALSE(QFile::exists(older()));
  }
  // Both present: the older file stays untouched and is not opened.
  makeFile(older(), 2, "never read");
  // The bytes are taken before the opening, to compare with the file afterwards.
  const QByteArray before = [&] {
    QFile f(older());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  LogCapture log;
  auto db = make();
  EXPECT_EQ(note(*db), "from the old version");
  EXPECT_TRUE(
      log.contains("Both old and new database files exist. Ignoring migration. Using: " + path()));
  QFile f(older());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

// The older version was killed inside a transaction, and this one was killed while it moved the
// file and its journal into place: wherever that move was cut, the next start rolls the
// transaction back.
TEST_F(AppDatabaseTest, AnOlderFileKilledInATransactionMovesWithItsJournalWhereverTheMoveIsCut) {
  // With 0 both files lie at the older place; with 1 the journal is at the new place and the
  // database still at the older; with 2 both are at the new one.
  for (const int moved : {0, 1, 2}) {  // none, the journal, both
    SCOPED_TRACE(testing::Message() << moved << " of the two moved");
    QTemporaryDir other;
    QDir().mkpath(other.filePath("KELVU"));
    makeFile(other.filePath("KELVU/data.enc"), AppDatabase::schemaVersion, "committed");
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    // This variable sends the child into the static initialiser above instead of the tests.
    env.insert(kHotJournalFolder, other.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(child.waitForFinished(60000));
    // Qt reports death by a signal as a crash exit, which tells the kill from an ordinary end.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    const QString hot = other.filePath("KELVU/data.enc-journal");
    ASSERT_TRUE(QFile::exists(hot)) << "no journal left behind";

    // Clears what the previous pass left, since the renames below do not overwrite.
    for (const auto& file : {older(), path()}) {
      QFile::remove(file);
      QFile::remove(file + "-journal");
    }
    QDir().mkpath(docs.filePath("KELVU"));
    // The journal moves first.
    ASSERT_TRUE(QFile::rename(other.filePath("KELVU/data.enc"), moved == 2 ? path() : older()));
    ASSERT_TRUE(QFile::rename(hot, (moved >= 1 ? path() : older()) + "-journal"));

    auto db = make();
    EXPECT_EQ(note(*db), "committed");
    // The count shows that the inserted rows are gone as well, not just that row 1 has its old
    // text.
    EXPECT_EQ(await(db->run([](Connection& c) {
                return c.selectOne("SELECT COUNT(*) FROM clients")->first().toInt();
              })),
              1);
    EXPECT_FALSE(QFile::exists(older()));
    EXPECT_FALSE(QFile::exists(older() + "-journal")) << "the journal stayed behind";
    EXPECT_FALSE(QFile::exists(path() + "-journal")) << "the journal was not played back";
    // Closes the file before the next pass deletes it.
    db.reset();
  }
}

TEST_F(AppDatabaseTest, TheFileItsJournalAndItsFolderAreTheOwnersOnly) {
  // Under this mask new files would normally get 0644 and folders 0755, so the stricter modes
  // below must come from the program. The mask belongs to the whole process and is therefore put
  // back at the end.
  const mode_t previousMask = ::umask(022);
  // A new database.
  {
    auto db = make();
    await(db->waitForMigration());
    EXPECT_EQ(test::fileMode(docs.filePath("KELVU")), 0700u);
    EXPECT_EQ(test::fileMode(path()), 0600u);
    // SQLite gives the journal the file's mode; it exists only while a write is under way.
    const mode_t journal = await(db->run([&](Connection& c) {
      mode_t m = 0;
      c.transaction([&] {
        c.execute("INSERT INTO clients (id, v) VALUES (1, 'x')");
        // Measured inside the transaction, after a write, while the journal exists.
        m = test::fileMode(path() + "-journal");
      });
      return m;
    }));
    EXPECT_EQ(journal, 0600u);
  }
  // One that an older version left readable by every account.
  ::chmod(QFile::encodeName(docs.filePath("KELVU")).constData(), 0755);
  ::chmod(QFile::encodeName(path()).constData(), 0644);
  LogCapture log;
  auto db = make();
  await(db->waitForMigration());
  EXPECT_EQ(test::fileMode(docs.filePath("KELVU")), 0700u);
  EXPECT_EQ(test::fileMode(path()), 0600u);
  // One line for the folder and one for the file.
  EXPECT_EQ(log.text().count("Narrowed "), 2) << log.text().toStdString();
  ::umask(previousMask);
}

TEST_F(AppDatabaseTest, WaitForMigrationOpensOnceAndCompletesForEveryCaller) {
  auto db = make();
  int opened = 0;
  // Connected before the first wait, so no opening can go uncounted.
  QObject::connect(db.get(), &Database::opened, [&] { ++opened; });
  auto first = db->waitForMigration();
  // Both waits are started before either is awaited, so they overlap in one opening; the third
  // below begins after it is complete.
  auto second = db->waitForMigration();
  await(std::move(first));
  await(std::move(second));
  await(db->waitForMigration());
  EXPECT_TRUE(db->isReady());
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(opened, 1);
}

TEST_F(AppDatabaseTest, AFailedOpeningEndsEveryWaitAndEveryCallWithItsError) {
  {
    auto db = make();
    // The file must first exist under the default passphrase, because a new file would simply be
    // created with whatever passphrase is given.
    await(db->waitForMigration());
  }
  LogCapture log;
  auto db = make("not-the-passphrase");
  // Started before the failure is known. The loop awaits it first, then makes a fresh call on the
  // same handle; both must throw the same error.
  auto waiting = db->waitForMigration();
  for (int i = 0; i < 2; ++i) {
    try {
      if (i == 0)
        await(std::move(waiting));
      else
        await(db->run([](Connection&) {}));
      ADD_FAILURE() << "opened with a wrong passphrase";
    } catch (const LocalFailureException& e) {
      EXPECT_EQ(e.message(), "file is not a database");
    }
  }
  // A wait begun after the failure throws too, instead of hanging or reporting success.
  EXPECT_THROW(await(db->waitForMigration()), LocalFailureException);
  EXPECT_FALSE(db->isReady());
  EXPECT_FALSE(log.contains("not-the-passphrase"));
}

TEST_F(AppDatabaseTest, SetUpTurnsOnForeignKeysAndTakesDoubleQuotesAsNames) {
  auto db = make();
  const auto [fk, quoted] = await(db->run([](Connection& c) {
    QString error;
    try {
      // SQLite can take an unknown double-quoted name as a string literal, and this would then
      // succeed and leave error empty. The failure is caught here so that the same connection can
      // still be asked for foreign_keys.
      c.select("SELECT \"abc\"");
    } catch (const LocalFailureException& e) {
      error = e.message();
    }
    return std::pair(c.selectOne("PRAGMA foreign_keys")->first().toInt(), error);
  }));
  EXPECT_EQ(fk, 1);
  EXPECT_EQ(quoted, "no such column: abc");
}

TEST_F(AppDatabaseTest, ClearDatabaseEmptiesEveryTableAndRebuildsWhenOneIsMissing) {
  struct Case {
    const char* what;
    bool dropOne;
  };
  for (const Case tc : {Case{"healthy", false}, Case{"a table missing", true}}) {
    auto db = make();
    await(db->run([&](Connection& c) {
      for (const auto& t : AppDatabase::tablesInClearingOrder())
        c.execute(QStringLiteral("INSERT INTO \"%1\" (id, v) VALUES (1, 'x')").arg(t));
      // A table outside the schema tells the two ways of clearing apart: emptying the tables keeps
      // it, a rebuild drops it.
      c.execute("CREATE TABLE leftover (id INTEGER)");
      if (tc.dropOne) c.execute("DROP TABLE terminals");
    }));
    LogCapture log;
    await(db->clearDatabase());
    const auto [rows, tables, index, version, fk] = await(db->run([](Connection& c) {
      qlonglong rows = 0;
      // Besides summing the rows, this query throws if a table is missing, so it also proves that
      // the dropped one is back.
      for (const auto& t : AppDatabase::tablesInClearingOrder())
        rows +=
            c.selectOne(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t))->first().toLongLong();
      return std::tuple(
          rows, c.select("SELECT name FROM sqlite_master WHERE type = 'table'").size(),
          c.select("SELECT name FROM sqlite_master WHERE name = 'idx_clients_v'").size(),
          c.selectOne("PRAGMA user_version")->first().toInt(),
          c.selectOne("PRAGMA foreign_keys")->first().toInt());
    }));
    EXPECT_EQ(rows, 0) << tc.what;
    EXPECT_EQ(index, 1) << tc.what;
    EXPECT_EQ(version, 17) << tc.what;
    EXPECT_EQ(fk, 1) << tc.what;
    if (tc.dropOne) {
      // The failure on the missing table is logged, yet clearDatabase itself completes and the
      // handle stays ready.
      EXPECT_TRUE(log.contains("Error clearing database: no such table: terminals"));
      EXPECT_EQ(tables, 19) << "the leftover table is dropped with the rest";
    } else {
      EXPECT_FALSE(log.contains("Error clearing database"));
      EXPECT_EQ(tables, 20);
    }
    EXPECT_TRUE(db->isReady());
    db.reset();
    // The second case needs a new file: the healthy one keeps the leftover table, and creating it
    // again would fail. The handle is closed first.
    QFile::remove(path());
  }
}

}  // namespace
