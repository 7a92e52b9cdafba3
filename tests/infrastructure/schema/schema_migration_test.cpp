// Upgrades of files left by older versions: each reaches the current schema with its rows.

#include <gtest/gtest.h>

#include <QMap>

#include "core/logging.h"
#include "infrastructure/datasources/migrations/schema_migrations.h"
#include "infrastructure/datasources/tables/tables.h"
#include "support/legacy_schema.h"
#include "support/plain_sqlite_connection.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

// Builds files with the schemas of older versions on a plain SQLite connection, runs db::onUpgrade
// over them and compares the outcome with a newly created schema. One parameterised test puts
// every starting version through the same checks of shape, references and rows. The remaining
// tests look at single versions, repeated runs, failures and records that must be sent again,
// mostly by way of the captured log. A file has to be built before it is upgraded, and the log is
// cleared where a second run is judged by itself.
QMap<QString, QStringList> freshShape() {
  test::PlainSqliteConnection fresh;
  LogCapture quiet;
  db::createSchema(fresh);
  return test::schemaShape(fresh);
}

// One kind of older file. The flags describe layouts that differ within a version: whether
// cashiers carried a salesman mark and whether orders named a salesman. The values below set them
// for version 2 alone.
struct Legacy {
  int version;
  bool cashierIsSalesman = false;
  bool ordersHaveSalesman = false;
  // Makes a failing case print its version where GoogleTest would otherwise print the raw bytes of
  // the struct.
  friend void PrintTo(const Legacy& l, std::ostream* os) { *os << "version " << l.version; }
};

class SchemaMigrationTest : public ::testing::TestWithParam<Legacy> {
 protected:
  void build(const Legacy& v) {
    for (const auto& sql :
         test::legacySchemaSql(v.version, v.cashierIsSalesman, v.ordersHaveSalesman))
      conn.executeScript(sql);
    test::seedLegacyRows(conn, v.version, v.cashierIsSalesman, v.ordersHaveSalesman);
  }
  // Runs the steps straight on the connection without storing a version afterwards, so the caller
  // names the starting version. The one callback counts how often the upgrade asks for the data to
  // be downloaded again.
  void upgrade(int from) {
    db::onUpgrade(conn, from, db::kSchemaVersion, {[this] { ++syncRequests; }});
  }
  db::SqlRow one(const QString& sql) { return conn.select(sql).value(0); }
  int count(const QString& table) { return one("SELECT COUNT(*) AS n FROM " + table)["n"].toInt(); }

  test::PlainSqliteConnection conn;
  LogCapture log;
  int syncRequests = 0;
};

// GoogleTest wants distinct names within a suite, and version 2 occurs three times. Legacy{2,
// false, true} becomes v2_orderSalesman and Legacy{3} becomes v3.
std::string legacyName(const ::testing::TestParamInfo<Legacy>& info) {
  return "v" + std::to_string(info.param.version) +
         (info.param.cashierIsSalesman ? "_salesman" : "") +
         (info.param.ordersHaveSalesman ? "_orderSalesman" : "");
}

TEST_P(SchemaMigrationTest, ReachesTheCurrentSchemaWithItsRows) {
  const Legacy v = GetParam();
  build(v);
  upgrade(v.version);

  EXPECT_EQ(test::schemaShape(conn), freshShape());
  EXPECT_EQ(one("PRAGMA foreign_keys")["foreign_keys"].toInt(), 1);
  // Turning enforcement on does not look at rows already stored, so references broken during the
  // upgrade have to be searched for separately.
  EXPECT_TRUE(conn.select("PRAGMA foreign_key_check").isEmpty());
  EXPECT_EQ(one("PRAGMA integrity_check")["integrity_check"].toString(), "ok");

  EXPECT_EQ(Cart::fromRow(one("SELECT * FROM carts")),
            (Cart{.id = 1, .name = "Buyer 1", .clientId = QString("c1"), .salesmanId = 70}));
  EXPECT_EQ(
      CartItem::fromRow(one("SELECT * FROM cart_items")),
      (CartItem{.id = 1, .cartId = 1, .productId = 7, .quantity = 2.5, .customPrice = 900.0}));
  const Order order = Order::fromRow(one("SELECT * FROM orders"));
  EXPECT_EQ(order.staffId, 70);
  // Salesman 71 is expected where the old orders table had the column; otherwise the order must
  // end without a salesman.
  EXPECT_EQ(order.salesmanId, v.ordersHaveSalesman ? std::optional<qint64>(71) : std::nullopt);
  EXPECT_EQ(order.totalPrice, 6.0);
  EXPECT_EQ(order.date.toSecsSinceEpoch(), 1700000100);
  const Session session = Session::fromRow(one("SELECT * FROM sessions"));
  EXPECT_EQ(count("sessions"), 1);
  EXPECT_EQ(session.id, "s1");
  EXPECT_EQ(session.staffId, 70);
  const ClientTransaction entry =
      ClientTransaction::fromRow(one("SELECT * FROM client_transactions"));
  EXPECT_EQ(entry.staffId, 70);
  EXPECT_EQ(entry.orderId, QString("o1"));
  // The entry is expected to name account 4 from version 11 on; for older files the upgrade must
  // leave null and not make up an id.
  EXPECT_EQ(entry.accountId, v.version >= 11 ? std::optional<qint64>(4) : std::nullopt);
  EXPECT_EQ(entry.amount, -6.0);

  const Product product = Product::fromRow(one("SELECT * FROM products"));
  // The oldest files had no status column in products, so for them true comes from the default
  // given to existing rows.
  EXPECT_TRUE(product.status);
  EXPECT_EQ(product.inStock, 10.0);
  EXPECT_EQ(LOrganization::fromRow(one("SELECT * FROM organizations")).mainLogo,
            v.version >= 6 ? std::optional<QString>("top.png") : std::nullopt);
  const OrdersProduct line = OrdersProduct::fromRow(one("SELECT * FROM orders_products"));
  EXPECT_EQ(line.priceTypeId, std::nullopt);
  EXPECT_EQ(line.effectiveProductPrice, std::nullopt);
  EXPECT_EQ(count("order_payment_methods"), 1);
  EXPECT_EQ(Terminal::fromRow(one("SELECT * FROM terminals")).themeMode, "dark");
  // The price type tables appear with the step to version 4, so older files have no rows in them
  // to compare.
  if (v.version >= 4) {
    EXPECT_EQ(OrgPriceType::fromRow(one("SELECT * FROM org_price_types")),
              (OrgPriceType{.id = 3, .name = "Wholesale", .status = false}));
    EXPECT_EQ(count("product_price_types"), 1);
  }

  const StaffMember ann = StaffMember::fromRow(one("SELECT * FROM staff_members WHERE id = 70"));
  EXPECT_EQ(ann, (StaffMember{.id = 70,
                              .userId = 7,
                              .cashierExternalId = 501,
                              .isAdmin = true,
                              .isSalesman = v.cashierIsSalesman,
                              .password = "0420"}));
  // Version 2 is the last one with cashiers. Its three cashiers share two user ids, so they become
  // three staff_members but two users, and this is the one starting version that asks for a sync.
  if (v.version == 2) {
    EXPECT_EQ(syncRequests, 1);
    EXPECT_EQ(count("users"), 2) << "one users row per user, however many cashiers";
    EXPECT_EQ(count("staff_members"), 3);
    EXPECT_EQ(User::fromRow(one("SELECT * FROM users WHERE id = 8")),
              (User{.id = 8, .username = "bob", .firstName = "BOB", .lastName = ""}));
    EXPECT_EQ(one("SELECT is_salesman FROM staff_members WHERE id = 72")["is_salesman"].toInt(),
              v.cashierIsSalesman ? 1 : 0);
  } else {
    EXPECT_EQ(syncRequests, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOlderVersion, SchemaMigrationTest,
                         ::testing::Values(Legacy{2}, Legacy{2, true, true}, Legacy{2, false, true},
                                           Legacy{3}, Legacy{4}, Legacy{5}, Legacy{6}, Legacy{7},
                                           Legacy{8}, Legacy{9}, Legacy{10}, Legacy{11},
                                           Legacy{12}, Legacy{13}, Legacy{14},
                                           Legacy{15}, Legacy{16}),
                         legacyName);

// A suite may not mix TEST_P and TEST_F, so the plain tests get a class of their own. They have no
// parameter and must not call GetParam().
class SchemaMigrationStepsTest : public SchemaMigrationTest {};

// Lines in `expected` appear in the log in this order (others may come between).
void expectInOrder(const QStringList& lines, const QStringList& expected) {
  // Where the next search starts. A match at 5 sets it to 6, so a line expected twice must occur
  // twice. After a miss it stays put, and the remaining lines are still looked for.
  qsizetype at = 0;
  for (const auto& line : expected) {
    const qsizetype found = lines.indexOf(line, at);
    EXPECT_GE(found, 0) << "missing or out of order: " << line.toStdString();
    if (found >= 0) at = found + 1;
  }
}

TEST_F(SchemaMigrationStepsTest, LogsEachStepAndSkipsWorkAlreadyDone) {
  build({2});
  upgrade(2);
  const QStringList lines = log.lines();
  // The step to version 3 fills users and staff_members from cashiers and alters the tables that
  // refer to staff before it drops cashiers. The new tables already have qrcode_id and avatar_url,
  // so the step to version 7 skips adding them.
  expectInOrder(
      lines, {"Database upgrade triggered - from version 2 to 17",
              "Executing migration to version 3",
              "users and staff_members tables created",
              "User data migrated from cashiers",
              "  columns of cashiers: {id, external_id, staff_id, user_id, username, first_name, "
              "last_name, phone_number, is_admin, password}",
              "Staff member data migrated from cashiers",
              "Orphaned sessions removed",
              "sessions altered",
              "carts altered",
              "orders altered",
              "client_transactions altered",
              "cashiers table dropped",
              "Migration to version 3 completed",
              "Executing migration to version 4",
              "org_price_types and product_price_types tables created",
              "Executing migration to version 5",
              "price_type_id column check/add completed for cart_items and orders_products",
              "Executing migration to version 6",
              "main_logo and bottom_image columns check/add completed for organizations",
              "Executing migration to version 7",
              "effective_product_price column added to orders_products",
              "status column added to products",
              "qrcode_id column already exists in staff_members, skipping addColumn",
              "avatar_url column already exists in users, skipping addColumn",
              "accounts table created",
              "account_id column already exists in client_transactions, skipping addColumn",
              "cart_items table altered to remove redundant columns (productPrice, productName, "
              "priceTypeId)"});
  EXPECT_TRUE(lines.last().startsWith("Migration to v17 work done — "))
      << lines.last().toStdString();
  // org_price_types was created during this same upgrade with its status column, so nothing is
  // left to add.
  EXPECT_FALSE(log.contains("status column added to org_price_types"));
  // The log names the columns of cashiers, password among them, but the stored values must not
  // appear in it.
  for (const auto& pin : {"0420", "1111", "2222"}) EXPECT_FALSE(log.contains(pin));
  EXPECT_TRUE(conn.select("SELECT name FROM sqlite_master WHERE name LIKE 'tmp_for_copy_%' OR "
                          "name = 'cashiers'")
                  .isEmpty());
}

TEST_F(SchemaMigrationStepsTest, AnUpgradeWhoseVersionWasNeverWrittenRunsAgain) {
  // The steps ran but the new version was not stored (the process ended first): the next start
  // repeats the whole upgrade from version 2 over a file that no longer has its cashiers.
  build({2});
  upgrade(2);
  const auto once = test::schemaShape(conn);
  log.clear();
  upgrade(2);
  EXPECT_FALSE(log.contains("Error during migration")) << log.text().toStdString();
  EXPECT_EQ(test::schemaShape(conn), once);
  // Repeating the conversion must neither double the staff nor change the ids that sessions and
  // carts refer to.
  EXPECT_EQ(count("staff_members"), 3);
  EXPECT_EQ(Session::fromRow(one("SELECT * FROM sessions")).staffId, 70);
  EXPECT_EQ(Cart::fromRow(one("SELECT * FROM carts")).salesmanId, 70);
}

// client_transactions.account_id refers to accounts, so accounts has to exist first. A file at
// version 3 also skips the step to version 3 itself.
TEST_F(SchemaMigrationStepsTest, VersionThreeCreatesAccountsBeforeAddingTheLedgerReference) {
  build({3});
  upgrade(3);
  expectInOrder(log.lines(),
                {"accounts table created", "account_id column added to client_transactions"});
  EXPECT_FALSE(log.contains("status column added to org_price_types"));
  EXPECT_FALSE(log.contains("Executing migration to version 3"));
}

TEST_F(SchemaMigrationStepsTest, VersionTwelveAddsThePriceTypeStatusAndTheRefusalReasons) {
  build({12});
  upgrade(12);
  // Compared as a whole list, so nothing else may be logged in between. The column lists are
  // logged before a column is added, which is why refusal_reason is missing from them.
  EXPECT_EQ(log.lines().mid(0, 7),
            QStringList({"Database upgrade triggered - from version 12 to 17",
                         "  columns of org_price_types: {id, name}",
                         "status column added to org_price_types",
                         "  columns of clients: {id, external_id, barcode_id, first_name, "
                         "last_name, avatar, phone_number, qr_code_id, gender, created_at, "
                         "updated_at, synced, status, is_deleted}",
                         "refusal_reason column added to clients",
                         "  columns of orders: {id, external_id, cart_id, client_id, salesman_id, "
                         "staff_id, total_price, total_price_without_discount, change_amount, "
                         "date, is_refunded, refund_date_time, invalidated, is_hidden}",
                         "refusal_reason column added to orders"}));
  // What the till held stays as it was: nothing is refused by the upgrade.
  EXPECT_TRUE(one("SELECT refusal_reason FROM clients")["refusal_reason"].isNull());
  EXPECT_TRUE(one("SELECT refusal_reason FROM orders")["refusal_reason"].isNull());
}

TEST_F(SchemaMigrationStepsTest, VersionFourteenAddsTheUploadCountsAndTheShiftRefusals) {
  build({14});
  upgrade(14);
  const QStringList lines = log.lines();
  expectInOrder(lines, {"Database upgrade triggered - from version 14 to 17",
                        "unconfirmed_uploads column added to clients",
                        "unconfirmed_uploads column added to orders",
                        "refusal_reason column added to sessions",
                        "unconfirmed_uploads column added to sessions"});
  EXPECT_FALSE(log.contains("go up again")) << "nothing to send again";
  EXPECT_EQ(test::schemaShape(conn), freshShape());
  const Session shift = Session::fromRow(one("SELECT * FROM sessions"));
  EXPECT_EQ(shift.refusalReason, std::nullopt);
  EXPECT_EQ(shift.unconfirmedUploads, 0);
  EXPECT_EQ(Order::fromRow(one("SELECT * FROM orders")).unconfirmedUploads, 0);
}

TEST_F(SchemaMigrationStepsTest, VersionFifteenAddsWhenTheTillLeftAShift) {
  build({15});
  upgrade(15);
  expectInOrder(log.lines(), {"Database upgrade triggered - from version 15 to 17",
                              "left_at column added to sessions"});
  EXPECT_EQ(test::schemaShape(conn), freshShape());
  // A shift open in the file stays open and is left by nobody yet.
  EXPECT_EQ(Session::fromRow(one("SELECT * FROM sessions")).leftAt, std::nullopt);
}

TEST_F(SchemaMigrationStepsTest, VersionSixteenAddsWhereRecordsWereMadeAndTheTriggersThatStampIt) {
  build({16});
  upgrade(16);
  expectInOrder(log.lines(), {"Database upgrade triggered - from version 16 to 17",
                              "till_owner table, organization_id and pos_terminal_id columns added"});
  EXPECT_EQ(test::schemaShape(conn), freshShape());
  // Ordering by name lines the two lists up even if an upgraded file created its triggers in
  // another order. The SQL text is compared too, so a trigger with a different body fails.
  const QString triggers =
      "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE '%_made_at' "
      "ORDER BY name";
  test::PlainSqliteConnection fresh;
  db::createSchema(fresh);
  EXPECT_EQ(conn.select(triggers), fresh.select(triggers));
  // The records of the file know no till until the start-up check, which reads the settings.
  EXPECT_TRUE(one("SELECT organization_id FROM orders")["organization_id"].isNull());
  // The table is created empty, so the triggers' EXISTS condition is false and new rows stay
  // unstamped until an owner is written.
  EXPECT_EQ(count("till_owner"), 0);
}

// Earlier versions stored an answer without the server's id as -1 (and orders also as 0) and
// never sent such a record again: the upgrade sends them again, from every older version.
TEST_F(SchemaMigrationStepsTest, RecordsStoredWithoutAServerIdGoUpAgain) {
  for (const int version : {2, 7, 13, 14}) {
    SCOPED_TRACE(version);
    // Each pass needs a database without the tables of the previous one, so it uses a connection
    // of its own and not the fixture's.
    test::PlainSqliteConnection file;
    for (const auto& sql : test::legacySchemaSql(version)) file.executeScript(sql);
    test::seedLegacyRows(file, version);
    file.execute("INSERT INTO clients (id, external_id, first_name, last_name, qr_code_id, "
                 "created_at, updated_at, synced) VALUES ('lost', -1, 'A', 'B', 'q2', 1700000000, "
                 "1700000000, 1), ('known', 88, 'C', 'D', 'q3', 1700000000, 1700000000, 1)");
    file.execute("INSERT INTO orders (id, external_id, cart_id, total_price, "
                 "total_price_without_discount, date) VALUES ('minus', -1, 10, 1, 1, 1700000200), "
                 "('zero', 0, 11, 1, 1, 1700000300), ('taken', 99, 12, 1, 1, 1700000400)");
    log.clear();
    db::onUpgrade(file, version, db::kSchemaVersion);
    auto row = [&](const QString& sql) {
      const auto r = file.select(sql).value(0);
      return std::pair(r.value("external_id").toInt(), r.value("synced").toInt());
    };
    // Clients go back to 0 with synced cleared, whereas orders go back to NULL:
    // clients.external_id is NOT NULL with a default of 0, and orders.external_id may be null.
    EXPECT_EQ(row("SELECT external_id, synced FROM clients WHERE id = 'lost'"), std::pair(0, 0));
    EXPECT_EQ(row("SELECT external_id, synced FROM clients WHERE id = 'known'"), std::pair(88, 1));
    EXPECT_EQ(file.select("SELECT id FROM orders WHERE external_id IS NULL ORDER BY id").size(), 3)
        << "o1, minus and zero";
    // orders has no synced column, so a literal 0 fills the second half of the pair.
    EXPECT_EQ(row("SELECT external_id, 0 AS synced FROM orders WHERE id = 'taken'").first, 99);
    // Two orders are counted although three now have NULL: the seeded o1 is not among those the
    // upgrade had to reset.
    EXPECT_TRUE(log.contains("1 customers and 2 orders without a server id go up again"));
  }
}

TEST_F(SchemaMigrationStepsTest, AColumnAlreadyThereIsNotAddedAgain) {
  build({4});
  // The step to version 5 covers this column in two tables. With one of them already having it, an
  // unchecked ADD COLUMN would fail on the duplicate name.
  conn.execute("ALTER TABLE orders_products ADD COLUMN price_type_id INTEGER NULL");
  upgrade(4);
  EXPECT_TRUE(
      log.contains("price_type_id column check/add completed for cart_items and "
                   "orders_products"));
  EXPECT_EQ(test::schemaShape(conn), freshShape());
}

TEST_F(SchemaMigrationStepsTest, AVersionAboveTheCurrentOneRunsNoStep) {
  test::PlainSqliteConnection fresh;
  db::createSchema(fresh);
  log.clear();
  // Drops what createSchema executed, so the list checked below holds the upgrade's statements
  // alone. It must stay empty: for a newer file not even a query runs.
  fresh.clearStatements();
  db::onUpgrade(fresh, 18, 17);
  EXPECT_EQ(log.lines().size(), 2);
  EXPECT_EQ(log.lines().first(), "Database upgrade triggered - from version 18 to 17");
  EXPECT_TRUE(fresh.statements().isEmpty());
}

TEST_F(SchemaMigrationStepsTest, AFailingStepStopsTheUpgradeAndLeavesItsTableAsItWas) {
  // A cart_items table that cannot be rebuilt: its quantity column went missing.
  build({11});
  // The row goes in before the upgrade so that the test can tell whether the failed rebuild kept
  // the table's contents.
  conn.executeScript(
      "DROP TABLE cart_items; CREATE TABLE cart_items (id INTEGER PRIMARY KEY "
      "AUTOINCREMENT, cart_id INTEGER NOT NULL, product_id INTEGER NOT NULL, "
      "custom_price REAL NOT NULL DEFAULT 0.0); INSERT INTO cart_items "
      "(cart_id, product_id) VALUES (1, 7);");
  EXPECT_THROW(upgrade(11), LocalFailureException);
  EXPECT_TRUE(log.lines().last().startsWith("Error during migration to version 12: "))
      << log.lines().last().toStdString();
  EXPECT_FALSE(log.contains("work done"));
  EXPECT_EQ(count("cart_items"), 1);
  EXPECT_TRUE(conn.select("SELECT name FROM sqlite_master WHERE name = 'tmp_for_copy_cart_items'")
                  .isEmpty());
  // Both settings belong to the connection and would outlast a failed step, so they must have
  // their usual values after an error as well.
  EXPECT_EQ(one("PRAGMA foreign_keys")["foreign_keys"].toInt(), 1);
  EXPECT_EQ(one("PRAGMA legacy_alter_table")["legacy_alter_table"].toInt(), 0);
  EXPECT_EQ(test::schemaShape(conn)["org_price_types"].filter("status").size(), 0)
      << "step 13 ran after a failed step";

  // Once the cause is gone, the same upgrade runs again from the same version.
  conn.execute("ALTER TABLE cart_items ADD COLUMN quantity REAL NOT NULL DEFAULT 1.0");
  log.clear();
  upgrade(11);
  EXPECT_EQ(test::schemaShape(conn), freshShape());
  // The row kept through the failure gets its quantity from the default of the added column, and
  // the repeated rebuild has to carry it over.
  EXPECT_EQ(one("SELECT quantity FROM cart_items")["quantity"].toDouble(), 1.0);
}

}  // namespace
