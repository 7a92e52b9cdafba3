// The schema on real encrypted files opened by the application's database handle: a new file
// and files of older versions all open at version 17.
// ctest-label: integration

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "infrastructure/datasources/app_database.h"
#include "infrastructure/datasources/migrations/schema_migrations.h"
#include "infrastructure/datasources/tables/tables.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"
#include "support/legacy_schema.h"
#include "support/plain_sqlite_connection.h"
#include "support/qt_gtest_printers.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using kelvu::test::await;

namespace {

// Drives AppDatabase through creation, upgrade, a failed upgrade and clearing, and compares the
// result with the shape of a schema created directly on a plain SQLite connection. The fixture's
// handles share one temporary directory, so a handle opened later finds the file an earlier one
// left. Where a test reopens a file, the earlier handle's scope ends first, and the stored version
// is then read from the reopened file. Log captures show whether an opening took the create or the
// upgrade path.
QMap<QString, QStringList> freshShape() {
  test::PlainSqliteConnection fresh;
  db::createSchema(fresh);
  return test::schemaShape(fresh);
}

class AppDatabaseMigrationTest : public ::testing::Test {
 protected:
  std::unique_ptr<AppDatabase> open(SchemaHooks hooks) {
    AppDatabaseOptions o;
    o.documentsDir = docs.path();
    o.schema = std::move(hooks);
    o.keyDerivationRounds = test::kTestKeyDerivationRounds;
    return std::make_unique<AppDatabase>(o);
  }
  // The sync requester writes to the fixture's settings, which is where the tests look for
  // needsMigrationSync.
  std::unique_ptr<AppDatabase> openApp() {
    return open(db::appSchemaHooks({db::migrationSyncRequester(settings.helper)}));
  }

  // Leaves a file as an older version of the application left it.
  void makeLegacyFile(int version) {
    SchemaHooks legacy;
    legacy.createAll = [version](db::Connection& c) {
      for (const auto& sql : test::legacySchemaSql(version)) c.executeScript(sql);
      test::seedLegacyRows(c, version);
    };
    auto db = open(legacy);
    await(db->run([version](db::Connection& c) {
      c.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
    }));
  }

  static int storedVersion(AppDatabase& db) {
    return await(db.run(
        [](db::Connection& c) { return c.selectOne("PRAGMA user_version")->first().toInt(); }));
  }

  QTemporaryDir docs;
  test::TestSettings settings = test::makeTestSettings();
};

TEST_F(AppDatabaseMigrationTest, ANewFileGetsTheWholeSchemaAtVersion17) {
  {
    LogCapture log;
    auto db = openApp();
    await(db->waitForMigration());
    EXPECT_EQ(await(db->run([](db::Connection& c) { return test::schemaShape(c); })), freshShape());
    EXPECT_FALSE(log.contains("Database upgrade triggered"));
    EXPECT_EQ(log.lines().count("Database onCreate completed - all tables created"), 1);
  }
  auto db = openApp();
  EXPECT_EQ(storedVersion(*db), 17);
  // A sync request could still be on its way, so the flag is read after pending work has run. An
  // empty optional means the key was not written at all, which is stricter than false.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(settings.helper->getBool(StorageKeys::needsMigrationSync), std::nullopt);
}

TEST_F(AppDatabaseMigrationTest, OlderFilesOpenAtVersion17WithTheirRows) {
  for (const int version : {2, 3, 7, 12, 13, 14, 15, 16}) {
    SCOPED_TRACE(version);
    // Without the removal makeLegacyFile would open the file of the previous pass, already at 17,
    // and its createAll hook would not build the older schema.
    QFile::remove(docs.filePath("KELVU/data.enc"));
    makeLegacyFile(version);
    {
      LogCapture log;
      auto db = openApp();
      await(db->waitForMigration());
      EXPECT_TRUE(log.contains(
          QStringLiteral("Database upgrade triggered - from version %1 to 17").arg(version)));
      EXPECT_TRUE(log.contains(QStringLiteral("Current database version: %1").arg(version)));
      const auto [shape, cart, session, sessions] = await(db->run([](db::Connection& c) {
        return std::tuple(test::schemaShape(c), Cart::fromRow(*c.selectOne("SELECT * FROM carts")),
                          Session::fromRow(*c.selectOne("SELECT * FROM sessions")),
                          c.select("SELECT id FROM sessions").size());
      }));
      EXPECT_EQ(shape, freshShape());
      EXPECT_EQ(cart,
                (Cart{.id = 1, .name = "Buyer 1", .clientId = QString("c1"), .salesmanId = 70}));
      EXPECT_EQ(session.staffId, 70);
      EXPECT_EQ(sessions, 1);
    }
    auto db = openApp();
    EXPECT_EQ(storedVersion(*db), 17);
  }
  // Only the file that still had cashiers asks for the data to be downloaded again.
  EXPECT_TRUE(test::waitUntil(
      [&] { return settings.helper->getBool(StorageKeys::needsMigrationSync) == true; }));
}

TEST_F(AppDatabaseMigrationTest, AFailedUpgradeKeepsTheStoredVersionForTheNextStart) {
  makeLegacyFile(11);
  {
    // Damage the file: the line table lost its quantity column.
    SchemaHooks damage;
    // The throw follows the script, so the damage stays in the file while its version remains 11.
    // The later openings rely on both.
    damage.onUpgrade = [](db::Connection& c, int, int) {
      c.executeScript(
          "DROP TABLE cart_items; CREATE TABLE cart_items (id INTEGER PRIMARY KEY AUTOINCREMENT, "
          "cart_id INTEGER NOT NULL, product_id INTEGER NOT NULL, custom_price REAL NOT NULL "
          "DEFAULT 0.0); INSERT INTO cart_items (cart_id, product_id) VALUES (1, 7);");
      throw LocalFailureException("stop before the version is written");
    };
    auto db = open(damage);
    EXPECT_THROW(await(db->waitForMigration()), LocalFailureException);
  }
  {
    LogCapture log;
    auto db = openApp();
    EXPECT_THROW(await(db->waitForMigration()), LocalFailureException);
    // Upgrading from 11 starts with the step to version 12, which reads cart_items.quantity.
    EXPECT_TRUE(log.contains("Error during migration to version 12: no such column: quantity"));
    EXPECT_THROW(await(db->run([](db::Connection&) {})), LocalFailureException)
        << "a failed opening fails every later use";
  }
  {
    SchemaHooks repair;
    int seenFrom = 0;
    // The version handed to the hook is the one stored in the file: 11 here shows that neither
    // failed opening raised it.
    repair.onUpgrade = [&seenFrom](db::Connection& c, int from, int) {
      seenFrom = from;
      // The default fills the row inserted with the damage, which is where the quantity of 1.5
      // expected at the end comes from.
      c.execute("ALTER TABLE cart_items ADD COLUMN quantity REAL NOT NULL DEFAULT 1.5");
      throw LocalFailureException("stop before the version is written");
    };
    auto db = open(repair);
    EXPECT_THROW(await(db->waitForMigration()), LocalFailureException);
    EXPECT_EQ(seenFrom, 11);
  }
  LogCapture log;
  auto db = openApp();
  await(db->waitForMigration());
  EXPECT_TRUE(log.contains("Database upgrade triggered - from version 11 to 17"));
  EXPECT_EQ(storedVersion(*db), 17);
  EXPECT_EQ(await(db->run([](db::Connection& c) {
              return CartItem::fromRow(*c.selectOne("SELECT * FROM cart_items"));
            })),
            (CartItem{.id = 1, .cartId = 1, .productId = 7, .quantity = 1.5, .customPrice = 0.0}));
}

TEST_F(AppDatabaseMigrationTest, ClearingKeepsTheSchemaOrCreatesItAnew) {
  // Clearing has two cases to handle: a file with its tables intact and one where accounts is
  // gone. Both start with rows, so an empty result proves the clearing.
  for (const bool dropOne : {false, true}) {
    SCOPED_TRACE(dropOne ? "a table missing" : "healthy");
    QFile::remove(docs.filePath("KELVU/data.enc"));
    auto db = openApp();
    await(db->run([dropOne](db::Connection& c) {
      test::seedLegacyRows(c, db::kSchemaVersion);
      if (dropOne) c.execute("DROP TABLE accounts");
    }));
    await(db->clearDatabase());
    const auto [shape, rows, version, fk] = await(db->run([](db::Connection& c) {
      qint64 rows = 0;
      // One sum is enough, since counts cannot be negative: a single row left in one table makes
      // it differ from 0.
      for (const auto* t : db::schema::allTables())
        rows += c.selectOne("SELECT COUNT(*) FROM " + t->name)->first().toLongLong();
      return std::tuple(test::schemaShape(c), rows,
                        c.selectOne("PRAGMA user_version")->first().toInt(),
                        c.selectOne("PRAGMA foreign_keys")->first().toInt());
    }));
    EXPECT_EQ(shape, freshShape());
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(version, 17);
    // Foreign key enforcement belongs to the connection and not to the file, so this checks that
    // the handle still enforces it after clearing.
    EXPECT_EQ(fk, 1);
  }
}

}  // namespace
