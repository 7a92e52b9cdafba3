// The access layer over a plain SQLite file: calls on the worker, values, errors,
// transactions, batches, watched queries and the remembered failed opening.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QPoint>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "core/activity.h"
#include "infrastructure/datasources/bulk_rows.h"
#include "infrastructure/datasources/database.h"
#include "infrastructure/datasources/sqlite_connection.h"
#include "support/async.h"

using namespace kelvu;
using namespace kelvu::db;
using kelvu::test::await;

namespace {

// Exercises the database layer from the caller's side: a test hands a lambda to run, the worker
// thread calls it with a Connection, and await blocks the test until the result or the exception
// is back. Watches go the other way, with a query that runs again after committed writes to its
// tables and a callback that receives the result. The fixture gives each of its tests a fresh file
// with two parents, one child for each and an empty table. The tests of the opening itself build
// their own Database, since they need other options.
class DatabaseAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    DatabaseOptions options;
    options.locate = [path = dir.filePath("plain.db")] { return path; };
    // SQLite leaves foreign keys unenforced by default, and the setting belongs to the connection.
    // The cascade and the rejected child row in the tests below depend on it.
    options.setUp = [](SqliteConnection& c) { c.execute("PRAGMA foreign_keys = ON"); };
    db = std::make_unique<Database>(options);
    await(db->run([](Connection& c) {
      c.executeScript(
          "CREATE TABLE parents (id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
          "CREATE TABLE children (id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL "
          "  REFERENCES parents (id) ON DELETE CASCADE, note TEXT);"
          "CREATE TABLE other (id INTEGER PRIMARY KEY);"
          "INSERT INTO parents (id, name) VALUES (1, 'one'), (2, 'two');"
          "INSERT INTO children (parent_id, note) VALUES (1, 'a'), (2, 'b');");
    }));
  }

  // A table name cannot be a bound parameter in SQLite, so it is joined into the text; pass only
  // fixed names.
  qlonglong count(const QString& table) {
    return await(db->run([table](Connection& c) {
      return c.selectOne("SELECT count(*) AS n FROM " + table)->value("n").toLongLong();
    }));
  }

  // Watches the parents' names; every delivery is appended.
  Subscription watchNames(QList<QStringList>& seen) {
    // The callback keeps a reference to the caller's list, so the list must outlive the
    // subscription's deliveries. Declaring it before the subscription does that.
    return db->watch<QStringList>(
        {"parents"},
        [](Connection& c) {
          QStringList names;
          for (const auto& row : c.select("SELECT name FROM parents ORDER BY id"))
            names << row.value("name").toString();
          return names;
        },
        &receiver, [&seen](const QStringList& names) { seen << names; });
  }

  // Members are destroyed in reverse order, so the database object is gone before the directory
  // holding its file is removed.
  QTemporaryDir dir;
  std::unique_ptr<Database> db;
  QObject receiver;
};

TEST_F(DatabaseAccessTest, RunsOnTheWorkerAndResumesOnTheCaller) {
  QThread* worker = nullptr;
  await(db->run([&worker](Connection&) { worker = QThread::currentThread(); }));
  EXPECT_NE(worker, QThread::currentThread());
  EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
}

TEST_F(DatabaseAccessTest, BindsAndReadsBackEveryKindOfValue) {
  const QDateTime when = QDateTime::fromSecsSinceEpoch(1'700'000'000);
  // Several kilobytes of three- and four-byte characters beside the short texts.
  const QString wide = QStringLiteral("€🙂ʻ").repeated(400);
  // The values mark the edges of the conversion: 1 << 40 does not fit in 32 bits, the byte array
  // starts with a zero byte that would end a C string, and a null QString is bound beside an
  // invalid QVariant. References may be captured because await blocks until the worker is done
  // with them.
  const auto row = await(db->run([&](Connection& c) {
    return *c.selectOne(
        "SELECT ? AS i, ? AS r, ? AS t, ? AS b, ? AS n, ? AS yes, ? AS dt, ? AS quote, ? AS empty,"
        " ? AS wide, ? AS last",
        {qlonglong(1) << 40, 2.5, QStringLiteral("Привет"), QByteArray("\x00\x01", 2), QVariant(),
         true, when, QStringLiteral("x'); DROP TABLE parents; --"), QString(), wide,
         QStringLiteral("Oʻzbek")});
  }));
  EXPECT_EQ(row.value("i"), QVariant(qlonglong(1) << 40));
  EXPECT_EQ(row.value("r"), QVariant(2.5));
  EXPECT_EQ(row.value("t"), QVariant(QStringLiteral("Привет")));
  EXPECT_EQ(row.value("b"), QVariant(QByteArray("\x00\x01", 2)));
  EXPECT_FALSE(row.value("n").isValid());
  // SQLite has no boolean or date type: true comes back as the integer 1, and the date as its
  // seconds since the epoch.
  EXPECT_EQ(row.value("yes"), QVariant(qlonglong(1)));
  EXPECT_EQ(row.value("dt"), QVariant(qlonglong(1'700'000'000)));
  EXPECT_EQ(row.value("quote"), QVariant(QStringLiteral("x'); DROP TABLE parents; --")));
  // A null QString is stored as empty text; only an invalid QVariant becomes NULL, as checked for
  // n above.
  EXPECT_EQ(row.value("empty"), QVariant(QString("")));
  EXPECT_EQ(row.value("wide"), QVariant(wide));
  EXPECT_EQ(row.value("last"), QVariant(QStringLiteral("Oʻzbek")));
  // The text with DROP TABLE in it was bound as a value and never parsed as SQL, so the table
  // still has its two rows.
  EXPECT_EQ(count("parents"), 2);
}

// The bulk writer binds each value as it is, over as many statements as the limit on bound
// parameters needs; its rows must read back as the same values bound one by one would.
TEST_F(DatabaseAccessTest, InsertRowsWritesEveryRowOverSeveralStatements) {
  // If one statement could take 100 rows, this would be 207 rows, written as 100, 100 and 7.
  const qsizetype rows = rowsPerStatement(3) * 2 + 7;  // two full statements and a rest
  // Notes repeat every four rows and amounts every three, so all twelve combinations occur. Row 9,
  // for example, has a null note (9 % 4 is 1) and a null amount (9 % 3 is 0).
  const auto noteOf = [](qsizetype i) {
    switch (i % 4) {
      case 0:
        return QStringLiteral("Ёжик %1 'x'").arg(i);
      case 1:
        return QString();  // null: the empty text
      case 2:
        return QStringLiteral("");
      default:
        return QStringLiteral("😀 %1").arg(i);
    }
  };
  await(db->run([&](Connection& c) {
    // The amount column has no declared type, so SQLite applies no conversion and a value reads
    // back in the form in which it was bound.
    c.execute("CREATE TABLE bulk (id INTEGER PRIMARY KEY, note TEXT, amount)");
    insertRows(c, "INSERT INTO bulk (id, note, amount) VALUES ", 3, "", rows,
               [&](qsizetype i, RowBinder& row) {
                 // Values are bound by position, in the order of the column list: id, note,
                 // amount. Each row must bind exactly three, in either branch.
                 row.integer(i + 1).text(noteOf(i));
                 if (i % 3 == 0)
                   row.null();
                 else
                   row.real(i + 0.5);
               });
  }));
  const auto stored = await(db->run([](Connection& c) {
    return c.select("SELECT id, note, amount, typeof(note) AS kind FROM bulk ORDER BY id");
  }));
  ASSERT_EQ(stored.size(), rows);
  for (qsizetype i = 0; i < rows; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(stored[i].value("id"), QVariant(qlonglong(i + 1)));
    // A null note has to read back as empty text, and the kind column shows that it was really
    // stored as text and not as NULL.
    EXPECT_EQ(stored[i].value("note"), QVariant(noteOf(i).isNull() ? QString("") : noteOf(i)));
    EXPECT_EQ(stored[i].value("kind"), QVariant(QStringLiteral("text")));
    if (i % 3 == 0)
      EXPECT_FALSE(stored[i].value("amount").isValid());
    else
      EXPECT_EQ(stored[i].value("amount"), QVariant(i + 0.5));
  }
  // A row with a value too few fails, and the transaction around it takes nothing.
  EXPECT_THROW(await(db->run([](Connection& c) {
                 c.transaction([&] {
                   insertRows(c, "INSERT INTO parents (id, name) VALUES ", 2, "", 3,
                              [](qsizetype i, RowBinder& row) {
                                // Rows 10 and 11 are complete and the third binds only its id, 12.
                                // The count afterwards must still be 2, so the two complete rows
                                // may not stay behind.
                                row.integer(10 + i);
                                if (i != 2) row.text("x");
                              });
                 });
               })),
               LocalFailureException);
  EXPECT_EQ(count("parents"), 2);
}

// After a download the bulk inserts' statements, kept for the next page, are megabytes that no
// screen needs; releasing them must leave the connection as usable as before.
TEST_F(DatabaseAccessTest, ReleasingMemoryFinalizesKeptStatementsAndTheNextUsePreparesAgain) {
  // Walks SQLite's own list of prepared statements on this connection: passing null gives the
  // first one, passing a statement gives the next. It counts everything not yet finalized, whoever
  // prepared it, so the check below asks for at least two and not exactly two.
  const auto keptStatements = [](Connection& c) {
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(dynamic_cast<SqliteConnection&>(c).handle(), nullptr);
         s; s = sqlite3_next_stmt(dynamic_cast<SqliteConnection&>(c).handle(), s))
      ++n;
    return n;
  };
  const int kept = await(db->run([&](Connection& c) {
    c.execute("CREATE TABLE bulk (id INTEGER PRIMARY KEY, note TEXT)");
    // One row more than a full statement holds, so a second, shorter statement has to be prepared
    // for the last row.
    insertRows(c, "INSERT INTO bulk (id, note) VALUES ", 2, "", rowsPerStatement(2) + 1,
               [](qsizetype i, RowBinder& row) { row.integer(i + 1).text("x"); });
    return keptStatements(c);
  }));
  EXPECT_GE(kept, 2);  // the full statement and the rest's
  EXPECT_EQ(await(db->run([&](Connection& c) {
              c.releaseMemory();
              return keptStatements(c);
            })),
            0);
  await(db->run([](Connection& c) {
    // The ids -1, -2 and -3 cannot collide with the positive ones written earlier. With the full
    // statement's rows and the one extra row, that makes rowsPerStatement(2) + 4.
    insertRows(c, "INSERT INTO bulk (id, note) VALUES ", 2, "", 3,
               [](qsizetype i, RowBinder& row) { row.integer(-1 - i).text("y"); });
  }));
  EXPECT_EQ(count("bulk"), rowsPerStatement(2) + 4);
}

#if defined(__x86_64__)
// Whether the upper halves of the 256-bit registers are marked in use; -1 where the processor
// cannot tell (no AVX, or no XGETBV with ECX = 1).
int upperHalvesInUse() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  // The OSXSAVE bit has to be tested before XGETBV is used, because the instruction faults where
  // the operating system has not enabled it.
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return -1;
  // Leaf 0xD, subleaf 1 reports in bit 2 of EAX whether XGETBV accepts ECX = 1, the form that
  // tells which register states are in use.
  if (!__get_cpuid_count(0xD, 1, &a, &b, &c, &d) || !(a & (1u << 2))) return -1;
  unsigned lo = 0, hi = 0;
  asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
  // Bit 2 stands for the upper halves: a low word of binary 111 gives 1, and 011 gives 0.
  return (lo >> 2) & 1;
}

// What Qt's hashing of a text leaves behind on processors with 256-bit AES.
void markUpperHalvesInUse() { asm volatile("vpcmpeqd %%ymm0, %%ymm0, %%ymm0" ::: "xmm0"); }

TEST_F(DatabaseAccessTest, EveryStepRunsWithTheVectorRegistersUpperHalvesClear) {
  if (upperHalvesInUse() < 0) GTEST_SKIP() << "the processor cannot tell";
  const auto seen = await(db->run([](Connection& c) {
    // SQLite calls this function from inside a running step, so its result is the register state
    // that the engine itself sees. It is not registered as deterministic, so SQLite may not
    // compute it once and reuse the result for all rows.
    sqlite3_create_function_v2(
        dynamic_cast<SqliteConnection&>(c).handle(), "upper_halves_in_use", 0, SQLITE_UTF8,
        nullptr, [](sqlite3_context* ctx, int, sqlite3_value**) {
          sqlite3_result_int(ctx, upperHalvesInUse());
        },
        nullptr, nullptr, nullptr);
    // Marked again before the first step and by every row's reader, as a QHash would.
    QList<qlonglong> seen;
    markUpperHalvesInUse();
    // Two parents joined with two children without a condition give four rows, hence four
    // measurements.
    c.selectEach("SELECT upper_halves_in_use() AS u FROM parents, children", {},
                 [&](const RowView& row) {
                   seen << row.toInt(0);
                   markUpperHalvesInUse();
                 });
    markUpperHalvesInUse();
    // Covers the script path as well. The state is measured while the table is being filled and
    // then stored, so the later SELECT reads that measurement and not the state at its own time.
    c.executeScript("CREATE TABLE seen AS SELECT upper_halves_in_use() AS u");
    seen << c.selectOne("SELECT u FROM seen")->value("u").toLongLong();
    return seen;
  }));
  // Four rows from the join and one from the script, each of which must have seen the upper halves
  // clear.
  EXPECT_EQ(seen, QList<qlonglong>(5, 0));
}
#endif

TEST_F(DatabaseAccessTest, FailuresCarrySqliteTextAndLeaveTheConnectionUsable) {
  // The message is a fragment that the error text must contain, not the whole text.
  struct Case {
    const char* sql;
    QVariantList params;
    const char* message;
  };
  const Case cases[] = {
      {"SELECT * FROM nope", {}, "no such table: nope"},
      {"INSERT INTO parents (id, name) VALUES (?, ?)", {1, "dup"}, "UNIQUE constraint failed"},
      {"INSERT INTO children (parent_id) VALUES (?)", {99}, "FOREIGN KEY constraint failed"},
      {"INSERT INTO parents (id, name) VALUES (?, ?)", {5}, "parameters, 1 given"},
      {"DELETE FROM other; DELETE FROM parents", {}, "more than one statement"},
      {"SELECT ?", {QVariant::fromValue(QPoint(1, 2))}, "cannot bind"},
  };
  for (const auto& tc : cases) {
    // Every case runs on the same connection, so each one also shows that the failure before it
    // left the connection working. ADD_FAILURE does not end the test, so the remaining cases still
    // run.
    try {
      await(db->run([&](Connection& c) { c.execute(tc.sql, tc.params); }));
      ADD_FAILURE() << tc.sql << " did not fail";
    } catch (const LocalFailureException& e) {
      EXPECT_TRUE(e.message().contains(tc.message)) << tc.sql << ": " << e.message().toStdString();
    }
  }
  // Had the second half of the two-statement case been run, the parents would be gone and the
  // cascade would have emptied children too.
  EXPECT_EQ(count("parents"), 2);
  EXPECT_EQ(count("children"), 2);
}

TEST_F(DatabaseAccessTest, TransactionsCommitRollBackAndNestAsSavepoints) {
  // Outer commits while an inner savepoint that failed is rolled back alone.
  await(db->run([](Connection& c) {
    // Row 3 is written by the outer transaction. The first inner one writes row 4 and fails on its
    // duplicate, so both of its inserts are undone, and the exception is caught before it reaches
    // the outer level. Row 5 comes from a second inner one that succeeds, which leaves 1, 2, 3 and
    // 5.
    c.transaction([&] {
      c.execute("INSERT INTO parents (id, name) VALUES (3, 'three')");
      try {
        c.transaction([&] {
          c.execute("INSERT INTO parents (id, name) VALUES (4, 'four')");
          c.execute("INSERT INTO parents (id, name) VALUES (4, 'again')");
        });
      } catch (const LocalFailureException&) {
      }
      c.transaction([&] { c.execute("INSERT INTO parents (id, name) VALUES (5, 'five')"); });
    });
  }));
  const auto ids = await(db->run([](Connection& c) {
    QList<qlonglong> out;
    for (const auto& r : c.select("SELECT id FROM parents ORDER BY id"))
      out << r.value("id").toLongLong();
    return out;
  }));
  EXPECT_EQ(ids, (QList<qlonglong>{1, 2, 3, 5}));

  // An exception of any kind rolls the whole transaction back and passes on.
  EXPECT_THROW(await(db->run([](Connection& c) {
                 c.transaction([&] {
                   c.execute("DELETE FROM children");
                   // This inner transaction succeeds, but it is still part of the outer one, so
                   // the exception thrown next has to bring the parents back as well.
                   c.transaction([&] { c.execute("DELETE FROM parents"); });
                   throw std::runtime_error("changed my mind");
                 });
               })),
               std::runtime_error);
  // Four parents are the 1, 2, 3 and 5 left by the first half of the test.
  EXPECT_EQ(count("parents"), 4);
  EXPECT_EQ(count("children"), 2);
}

TEST_F(DatabaseAccessTest, BatchWritesAllOrNothing) {
  QList<Statement> good;
  for (int i = 10; i < 20; ++i)
    good << Statement{"INSERT INTO parents (id, name) VALUES (?, ?)", {i, QString::number(i)}};
  await(db->run([&](Connection& c) { c.batch(good); }));
  // Two rows from the fixture and ten new ones with the ids 10 to 19.
  EXPECT_EQ(count("parents"), 12);

  // The first statement is valid and the second repeats id 10. Row 30 must disappear with the
  // failure, so the count stays at 12.
  const QList<Statement> bad{{"INSERT INTO parents (id, name) VALUES (?, ?)", {30, "x"}},
                             {"INSERT INTO parents (id, name) VALUES (?, ?)", {10, "dup"}}};
  EXPECT_THROW(await(db->run([&](Connection& c) { c.batch(bad); })), LocalFailureException);
  EXPECT_EQ(count("parents"), 12);
}

TEST_F(DatabaseAccessTest, TypedRowsAndSingleRows) {
  struct Parent {
    qlonglong id;
    QString name;
    // Reads by column name, so the order of the columns that SELECT * returns does not matter.
    static Parent fromRow(const SqlRow& r) {
      return {r.value("id").toLongLong(), r.value("name").toString()};
    }
  };
  const auto [all, missing] = await(db->run([](Connection& c) {
    // Both results are returned by value from the worker and used after the call has ended. No
    // parent has id 42, so selectOne gives an empty optional and not an error.
    return std::pair(c.selectAs("SELECT * FROM parents ORDER BY id", {}, &Parent::fromRow),
                     c.selectOne("SELECT * FROM parents WHERE id = ?", {42}));
  }));
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[1].name, "two");
  EXPECT_FALSE(missing.has_value());
}

TEST_F(DatabaseAccessTest, WatchEmitsOnSubscribeAndAfterCommittedWritesToItsTables) {
  // Holds one entry for each delivery, so its size tells how often the watch fired and its last
  // entry what it saw.
  QList<QStringList> seen;
  QThread* deliveredOn = nullptr;
  auto sub = db->watch<int>(
      {"parents"}, [](Connection& c) { return 0; }, &receiver,
      [&](const int&) { deliveredOn = QThread::currentThread(); });
  auto names = watchNames(seen);
  ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 1; }));
  EXPECT_EQ(seen.last(), (QStringList{"one", "two"}));
  EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());

  // Writes elsewhere, rolled-back writes and a failed statement announce nothing.
  await(db->run([](Connection& c) { c.execute("INSERT INTO other (id) VALUES (1)"); }));
  EXPECT_ANY_THROW(await(db->run([](Connection& c) {
    c.transaction([&] {
      c.execute("UPDATE parents SET name = 'gone'");
      throw std::runtime_error("abort");
    });
  })));
  EXPECT_ANY_THROW(await(db->run(
      [](Connection& c) { c.execute("INSERT INTO parents (id, name) VALUES (1, 'dup')"); })));
  await(db->run([](Connection& c) {
    c.transaction([&] {
      try {
        // The outer transaction does commit here, but its only lasting write is to other. The
        // write to parents was undone with the inner one and must not be announced along with the
        // commit.
        c.transaction([&] {
          c.execute("UPDATE parents SET name = 'inner'");
          throw std::runtime_error("inner only");
        });
      } catch (const std::runtime_error&) {
      }
      c.execute("INSERT INTO other (id) VALUES (2)");
    });
  }));
  // That nothing was delivered cannot be waited for directly, so the test lets all pending
  // database work finish and then checks that the count has not moved.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(seen.size(), 1);

  // A committed transaction announces once, after its commit.
  await(db->run([](Connection& c) {
    c.transaction([&] {
      // Two statements change parents in this transaction. An announcement for each could show a
      // list with uno but without three; here the second delivery must already contain both
      // changes.
      c.execute("UPDATE parents SET name = 'uno' WHERE id = 1");
      c.execute("INSERT INTO parents (id, name) VALUES (3, 'three')");
    });
  }));
  ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen.last(), (QStringList{"uno", "two", "three"}));

  // So does an autocommit statement.
  await(db->run([](Connection& c) { c.execute("DELETE FROM parents WHERE id = 3"); }));
  ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 3; }));
  EXPECT_EQ(seen.last(), (QStringList{"uno", "two"}));
}

TEST_F(DatabaseAccessTest, WatchHearsOfCascadedWritesAndStopsWhenCancelled) {
  QList<qlonglong> counts;
  auto sub = db->watch<qlonglong>(
      {"children"},
      [](Connection& c) {
        return c.selectOne("SELECT count(*) AS n FROM children")->value("n").toLongLong();
      },
      &receiver, [&](const qlonglong& n) { counts << n; });
  ASSERT_TRUE(test::waitUntil([&] { return counts.size() == 1; }));
  // Only parents is named in the statement; the cascade deletes the child row.
  await(db->run([](Connection& c) { c.execute("DELETE FROM parents WHERE id = 1"); }));
  ASSERT_TRUE(test::waitUntil([&] { return counts.size() == 2; }));
  // The child of parent 1 went with the cascade and the child of parent 2 remains.
  EXPECT_EQ(counts.last(), 1);

  sub.cancel();
  // A write that the watch would have announced before the cancel, so an unchanged number of
  // deliveries shows that the cancel took effect.
  await(db->run([](Connection& c) { c.execute("DELETE FROM children"); }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(counts.size(), 2);
}

TEST_F(DatabaseAccessTest, BurstOfWritesReRunsTheQueryLessOftenThanItWrites) {
  QList<QStringList> seen;
  // Atomic because the query increments it on the worker while the test thread reads it.
  std::atomic<int> runs = 0;
  auto sub = db->watch<int>(
      {"parents"}, [&runs](Connection&) { return ++runs; }, &receiver, [](const int&) {});
  std::vector<QCoro::Task<>> writes;
  // All fifty writes are started before the first is awaited, so they can pile up on the worker.
  for (int i = 100; i < 150; ++i)
    writes.push_back(db->run(
        [i](Connection& c) { c.execute("INSERT INTO parents (id, name) VALUES (?, 'x')", {i}); }));
  for (auto& w : writes) await(std::move(w));
  ASSERT_TRUE(test::waitIdle());
  // At least two runs: the one on subscribing and one that picks up the writes. One run for every
  // write would make 1 + 50 = 51, so fewer than 51 means that some writes shared a run.
  EXPECT_GE(runs.load(), 2);
  EXPECT_LT(runs.load(), 51);
}

// Tests wait for an idle database thread before checking that nothing (more) was delivered: a
// call counts until its caller resumed, a write until the watches it touched delivered, and
// calls a stopped database never runs are given back.
TEST_F(DatabaseAccessTest, CountsCallsAndDeliveriesUntilTheyAreDone) {
  using activity::Source;
  QList<QStringList> seen;
  auto sub = watchNames(seen);
  // No event has been processed since the watch was set up, so its first delivery must already
  // count as pending.
  EXPECT_GT(activity::pending(Source::Database), 0);
  ASSERT_TRUE(test::waitIdle());
  ASSERT_EQ(seen.size(), 1);

  // The task is kept but not awaited, which lets the test look at the counter while the call is
  // still outstanding.
  auto write = db->run([](Connection& c) { c.execute("UPDATE parents SET name = 'uno' WHERE id = 1"); });
  EXPECT_GT(activity::pending(Source::Database), 0);
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(seen.size(), 2) << "idle only after the watch delivered";
  EXPECT_EQ(activity::pending(Source::Database), 0);

  for (int i = 0; i < 5; ++i) (void)db->run([](Connection& c) { c.selectOne("SELECT 1"); });
  // The tasks were dropped and their calls may still be queued when the database is destroyed. The
  // counter has to return to zero whether they ran or not, or every later wait for idle would
  // hang. The subscription is still alive here, so it has to cope with outliving its database.
  db.reset();
  EXPECT_EQ(activity::pending(Source::Database), 0) << "a stopped database keeps no work";
  EXPECT_TRUE(test::waitIdle());
}

TEST_F(DatabaseAccessTest, WatchErrorsReachTheErrorCallback) {
  QString error;
  auto sub = db->watch<int>(
      {"parents"},
      [](Connection& c) {
        // The unknown column makes this throw, so the return below only gives the lambda its type
        // and the value callback has nothing to receive.
        c.select("SELECT nope FROM parents");
        return 0;
      },
      &receiver, [](const int&) {}, [&](const LocalFailureException& e) { error = e.message(); });
  ASSERT_TRUE(test::waitUntil([&] { return !error.isEmpty(); }));
  EXPECT_EQ(error, "no such column: nope");
}

TEST(DatabaseOpening, AFailedOpeningIsRememberedAndRaisedOnEveryUse) {
  int attempts = 0;
  DatabaseOptions options;
  // Counts its calls and always fails, so the number of attempts shows whether the opening was
  // tried again.
  options.locate = [&attempts]() -> QString {
    ++attempts;
    throw LocalFailureException("disk on fire");
  };
  Database db(options);
  for (int i = 0; i < 2; ++i) {
    try {
      await(db.run([](Connection&) {}));
      ADD_FAILURE() << "opened";
    } catch (const LocalFailureException& e) {
      EXPECT_EQ(e.message(), "disk on fire");
    }
  }
  QString watchError;
  // A watch set up after the failed opening gets the same error through its callback, since it has
  // no caller to throw to. It is given no receiver object.
  auto sub = db.watch<int>(
      {"t"}, [](Connection&) { return 1; }, nullptr, [](const int&) {},
      [&](const LocalFailureException& e) { watchError = e.message(); });
  ASSERT_TRUE(test::waitUntil([&] { return !watchError.isEmpty(); }));
  EXPECT_EQ(watchError, "disk on fire");
  // Two calls and a watch have used the database by now, yet the path was asked for only once.
  EXPECT_EQ(attempts, 1);
  ASSERT_TRUE(db.openingError());
}

TEST(DatabaseOpening, VersionedSequenceRunsTheRightHooksOnce) {
  QTemporaryDir dir;
  const QString path = dir.filePath("v.db");
  QStringList calls;
  // Each Database built here opens the same file, so it finds the version that the one before it
  // left behind.
  auto make = [&](int version) {
    DatabaseOptions o;
    o.locate = [path] { return path; };
    o.schemaVersion = version;
    o.onCreate = [&](Connection& c) {
      calls << "create";
      c.execute("CREATE TABLE t (id INTEGER PRIMARY KEY)");
    };
    o.onUpgrade = [&](Connection&, int from, int to) {
      calls << QStringLiteral("upgrade %1->%2").arg(from).arg(to);
    };
    o.beforeOpen = [&](Connection& c, const OpeningDetails& d) {
      // Reads the stored version at the moment the hook runs. In the expected lists it equals the
      // version before, so the new number is written only after this hook.
      calls << QStringLiteral("before %1 (stored %2)")
                   .arg(d.versionBefore.value_or(0))
                   .arg(c.selectOne("PRAGMA user_version")->first().toInt());
    };
    return std::make_unique<Database>(o);
  };
  // In order: a new file is created, the same version opens without create or upgrade, 3 to 5
  // upgrades, and 5 to 4 goes through the upgrade hook too, although the number falls.
  const QStringList expected[] = {
      {"create", "before 0 (stored 0)"},
      {"before 3 (stored 3)"},
      {"upgrade 3->5", "before 3 (stored 3)"},
      {"upgrade 5->4", "before 5 (stored 5)"},
  };
  const int versions[] = {3, 3, 5, 4};
  for (int i = 0; i < 4; ++i) {
    calls.clear();
    // Destroyed at the end of each round, before the next one opens the file.
    auto db = make(versions[i]);
    // Two calls before the opening finished: the sequence still runs once.
    auto first = db->run([](Connection&) {});
    await(db->run([](Connection&) {}));
    await(std::move(first));
    EXPECT_EQ(calls, expected[i]) << i;
    // By the time a call runs, the opening has finished and the file carries the requested
    // version, after the step down to 4 as well.
    const int stored = await(
        db->run([](Connection& c) { return c.selectOne("PRAGMA user_version")->first().toInt(); }));
    EXPECT_EQ(stored, versions[i]);
  }
}

}  // namespace
