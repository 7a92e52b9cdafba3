// Which tables a connection reports as written once they have committed: watched queries re-run
// on that report alone, so a table missing from it leaves a screen stale and one too many
// re-reads a list for nothing.
//
// A seeded random run of writes, failed statements, scripts, nested transactions that commit,
// fail or are abandoned, and reads that run statements while another is being stepped, checked
// after every step against a model of the rules: a statement's tables count once it succeeded
// and its transaction (and every savepoint around it) committed. KELVU_WRITES_MODEL_SEED picks
// the first seed and KELVU_WRITES_MODEL_RUNS how many; a failure prints the seed and the steps.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <iostream>
#include <stdexcept>

#include "infrastructure/datasources/sqlite_connection.h"

using namespace kelvu;
using namespace kelvu::db;

namespace {

// More tables than one machine word of bits holds; most steps use the first few, so that
// transactions write the same table more than once.
constexpr int kTables = 70;

struct Abandoned : std::runtime_error {
  Abandoned() : std::runtime_error("abandoned") {}
};

class WritesModel {
 public:
  WritesModel(const QString& path, quint32 seed) : c(path), rng(seed) {
    QString schema;
    for (int t = 0; t < kTables; ++t)
      schema += QStringLiteral(
                    "CREATE TABLE t%1 (id INTEGER PRIMARY KEY, v INTEGER NOT NULL);"
                    "INSERT INTO t%1 (id, v) VALUES (1, 0), (2, 0);")
                    .arg(t);
    // A trigger's writes count as the statement's own.
    schema += QStringLiteral(
        "CREATE TABLE audit (id INTEGER PRIMARY KEY, note TEXT);"
        "CREATE TRIGGER t0_audit AFTER INSERT ON t0 BEGIN"
        "  INSERT INTO audit (note) VALUES ('t0 ' || new.id); END;");
    c.execute(QStringLiteral("PRAGMA synchronous = OFF"));  // nothing here needs to outlive a crash
    c.executeScript(schema);
    c.takeCommittedWrites();
  }

  // One top-level step, then the report is compared with the model.
  void step() {
    try {
      if (rng.bounded(3) == 0)
        transaction(0);
      else
        statement(0);
    } catch (const std::exception& e) {
      log << QStringLiteral("  (passed out: %1)").arg(QString::fromUtf8(e.what()));
    }
    const QSet<QString> reported = c.takeCommittedWrites();
    log << QStringLiteral("  committed: model {%1}, reported {%2}")
               .arg(sorted(committed), sorted(reported));
    EXPECT_EQ(reported, committed);
    committed.clear();
  }

  QStringList log;

 private:
  static QString sorted(const QSet<QString>& s) {
    QStringList l(s.begin(), s.end());
    l.sort();
    return l.join(',');
  }
  QString table() { return QStringLiteral("t%1").arg(rng.bounded(rng.bounded(4) ? 4 : kTables)); }
  // The same table as SQLite is told it in any letter case.
  QString spelt(const QString& name) { return rng.bounded(2) ? name.toUpper() : name; }

  void succeeded(const QSet<QString>& writes) {
    (frames.empty() ? committed : frames.back()).unite(writes);
  }

  void run(const QString& sql, const QVariantList& params, const QSet<QString>& writes, int depth) {
    log << QStringLiteral("%1%2 %3").arg(QString(depth * 2, ' '), sql,
                                         params.isEmpty() ? QString() : params.first().toString());
    c.execute(sql, params);
    succeeded(writes);
  }

  void statement(int depth) {
    const QString t = table();
    switch (rng.bounded(8)) {
      case 0:
      case 1: {
        QSet<QString> writes{t};
        if (t == QLatin1String("t0")) writes << QStringLiteral("audit");
        run(QStringLiteral("INSERT INTO %1 (id, v) VALUES (?, 0)").arg(spelt(t)), {nextId++},
            writes, depth);
        break;
      }
      case 2:
        // Many texts, so that kept statements are also dropped and prepared again.
        run(QStringLiteral("UPDATE %1 SET v = v + %2 WHERE id = ?")
                .arg(spelt(t))
                .arg(rng.bounded(300)),
            {rng.bounded(1, nextId)}, {t}, depth);
        break;
      case 3:
        // Counts even when it matches no row: the statement names the table.
        run(QStringLiteral("DELETE FROM %1 WHERE id = ? AND id > 2").arg(t),
            {rng.bounded(1, nextId)}, {t}, depth);
        break;
      case 4: {
        // A failed statement writes nothing; inside a transaction it may also abandon it.
        const bool caught = depth == 0 || rng.bounded(2) == 0;
        log << QStringLiteral("%1failing insert into %2%3")
                   .arg(QString(depth * 2, ' '), t,
                        caught ? QString() : QStringLiteral(" (uncaught)"));
        try {
          c.execute(QStringLiteral("INSERT INTO %1 (id, v) VALUES (1, 0)").arg(t));
          ADD_FAILURE() << "a duplicate key was stored";
        } catch (const LocalFailureException&) {
          if (!caught) throw;
        }
        break;
      }
      case 5: {
        const QString u = table();
        log << QStringLiteral("%1script into %2 and %3").arg(QString(depth * 2, ' '), t, u);
        c.executeScript(QStringLiteral("UPDATE %1 SET v = v + 1 WHERE id = 1;"
                                       "UPDATE %2 SET v = v - 1 WHERE id = 2;")
                            .arg(t, u));
        succeeded({t, u});
        break;
      }
      case 6: {
        // Statements run while another is being stepped, the same text among them.
        const QString u = QStringLiteral("t%1").arg((t.mid(1).toInt() + 1) % kTables);
        log << QStringLiteral("%1reading %2 while writing %3").arg(QString(depth * 2, ' '), t, u);
        const QString read = QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(t);
        const auto expected = c.select(read).size();
        qsizetype seen = 0;
        c.selectEach(read, {}, [&](const RowView&) {
          if (seen++ < 2) {
            EXPECT_EQ(c.select(read).size(), expected);
            c.execute(QStringLiteral("UPDATE %1 SET v = v + 1 WHERE id = 1").arg(u));
          }
        });
        EXPECT_EQ(seen, expected) << "the outer read was disturbed by the inner ones";
        succeeded({u});
        break;
      }
      default:
        log << QStringLiteral("%1read %2").arg(QString(depth * 2, ' '), t);
        c.select(QStringLiteral("SELECT count(*) FROM %1 WHERE v > ?").arg(t), {0});
        break;
    }
  }

  void transaction(int depth) {
    log << QStringLiteral("%1begin").arg(QString(depth * 2, ' '));
    frames.emplace_back();
    bool failed = false;
    try {
      c.transaction([&] {
        const int n = int(rng.bounded(1, 5));
        for (int i = 0; i < n; ++i) {
          if (depth < 3 && rng.bounded(4) == 0)
            transaction(depth + 1);
          else
            statement(depth + 1);
        }
        if (rng.bounded(5) == 0) {
          log << QStringLiteral("%1abandon").arg(QString(depth * 2 + 2, ' '));
          throw Abandoned();
        }
      });
    } catch (const std::exception&) {
      failed = true;
    }
    QSet<QString> top = frames.back();
    frames.pop_back();
    log << QStringLiteral("%1%2").arg(
        QString(depth * 2, ' '), failed ? QStringLiteral("rolled back") : QStringLiteral("end"));
    if (!failed) {
      succeeded(top);
      return;
    }
    // An enclosing transaction may carry on without it, or be abandoned as well.
    if (depth > 0 && rng.bounded(3) == 0) throw Abandoned();
  }

  SqliteConnection c;
  QRandomGenerator rng;
  std::vector<QSet<QString>> frames;  // one per transaction level open
  QSet<QString> committed;
  int nextId = 3;
};

int envNumber(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok ? value : fallback;
}

TEST(WrittenTables, RandomWritesSavepointsAndRollbacksReportExactlyTheCommittedTables) {
  const quint32 first = quint32(envNumber("KELVU_WRITES_MODEL_SEED", 20261215));
  const int runs = envNumber("KELVU_WRITES_MODEL_RUNS", 20);
  for (int run = 0; run < runs; ++run) {
    const quint32 seed = first + quint32(run);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WritesModel model(dir.filePath("writes.db"), seed);
    for (int i = 0; i < 150 && !::testing::Test::HasFailure(); ++i) model.step();
    if (::testing::Test::HasFailure()) {
      std::cout << "written tables: seed " << seed << " failed after these steps:\n"
                << model.log.join('\n').toStdString() << "\n";
      return;
    }
  }
}

}  // namespace
