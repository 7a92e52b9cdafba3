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

// Tables with their columns (any order: added columns come last in an upgraded file), foreign
// keys and unique keys; and the indices.
QMap<QString, QStringList> schemaShape(db::Connection& c) {
  QMap<QString, QStringList> shape;
  for (const auto& t : c.select("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE "
                                "'sqlite_%' ORDER BY name")) {
    const QString name = t["name"].toString();
    if (t["type"].toString() == "index") {
      shape["indices"] << t["sql"].toString();
      continue;
    }
    QStringList& entries = shape[name];
    for (const auto& r : c.select(QStringLiteral("PRAGMA table_info('%1')").arg(name)))
      entries << QStringLiteral("%1 %2 notnull=%3 default=%4 pk=%5")
                     .arg(r["name"].toString(), r["type"].toString(), r["notnull"].toString(),
                          db::isSqlNull(r["dflt_value"]) ? "none" : r["dflt_value"].toString(),
                          r["pk"].toString());
    for (const auto& r : c.select(QStringLiteral("PRAGMA foreign_key_list('%1')").arg(name)))
      entries << QStringLiteral("fk %1 -> %2(%3) %4")
                     .arg(r["from"].toString(), r["table"].toString(), r["to"].toString(),
                          r["on_delete"].toString());
    for (const auto& r : c.select(QStringLiteral("PRAGMA index_list('%1')").arg(name)))
      if (r["origin"].toString() == "u")
        entries << "unique " + r["name"].toString().section('_', 0, -2);
    if (t["sql"].toString().contains("AUTOINCREMENT")) entries << "autoincrement";
    const QString sql = t["sql"].toString();
    for (qsizetype at = sql.indexOf("CHECK"); at >= 0; at = sql.indexOf("CHECK", at + 1))
      entries << sql.mid(at, sql.indexOf(')', at) - at + 1);
    entries.sort();
  }
  return shape;
}

QMap<QString, QStringList> freshShape() {
  test::PlainSqliteConnection fresh;
  LogCapture quiet;
  db::onCreate(fresh);
  return schemaShape(fresh);
}

struct Legacy {
  int version;
  bool cashierIsSalesman = false;
  bool ordersHaveSalesman = false;
  friend void PrintTo(const Legacy& l, std::ostream* os) { *os << "version " << l.version; }
};

// Rows as the given version stored them.
void seed(db::Connection& c, const Legacy& v) {
  const int version = v.version;
  auto run = [&](const QString& sql, const QVariantList& params = {}) { c.execute(sql, params); };
  run("INSERT INTO clients (id, first_name, last_name, qr_code_id, created_at, updated_at) "
      "VALUES ('c1', 'Aziz', 'Karimov', 'q1', 1700000000, 1700000000)");
  run("INSERT INTO categories (id, name, status, date) VALUES (5, 'Tea', 1, 1700000000)");
  run("INSERT INTO products (id, name, price, category_id, in_stock) VALUES (7, 'Green', 3.0, 5, "
      "10.0)");
  run("INSERT INTO terminals (id, name, theme_mode) VALUES (1, 'Main', 'dark')");
  run("INSERT INTO organizations (id, name, status, has_clients) VALUES (1, 'Shop', 1, 1)");
  if (version >= 6) run("UPDATE organizations SET main_logo = 'top.png'");
  run("INSERT INTO org_payment_methods (id, org_id, name, type, default_method) VALUES "
      "(2, 1, 'Cash', 0, 1)");
  if (version >= 4) {
    run("INSERT INTO org_price_types (id, name) VALUES (3, 'Wholesale')");
    run("INSERT INTO product_price_types (id, product_id, price_type_id, price) VALUES "
        "(1, 7, 3, 2.5)");
  }
  if (version >= 10) run("INSERT INTO accounts (id, name, type) VALUES (4, 'Till', 1)");

  if (version == 2) {
    const QString salesman = v.cashierIsSalesman ? "is_salesman, " : "";
    const QString cashierSql =
        "INSERT INTO cashiers (external_id, staff_id, user_id, username, first_name, is_admin, " +
        salesman + "password) VALUES (?, ?, ?, ?, ?, ?, " + (v.cashierIsSalesman ? "?, " : "") +
        "?)";
    auto cashier = [&](QVariant external, int staff, int user, QString name, bool admin,
                       bool isSalesman, QString pin) {
      QVariantList p{external, staff, user, name, name.toUpper(), admin ? 1 : 0};
      if (v.cashierIsSalesman) p << (isSalesman ? 1 : 0);
      p << pin;
      run(cashierSql, p);
    };
    cashier(501, 70, 7, "ann", true, true, "0420");
    cashier(502, 71, 7, "ann", false, false, "1111");        // the same user on a second cashier
    cashier(QVariant(), 72, 8, "bob", false, true, "2222");  // never uploaded: no server id
    run("INSERT INTO carts (id, name, client_id, cashier_id) VALUES (1, 'Buyer 1', 'c1', 501)");
    run(QString("INSERT INTO orders (id, cart_id, cashier_id, %1total_price, "
                "total_price_without_discount, date) VALUES ('o1', 9, 501, %2 6.0, 6.0, "
                "1700000100)")
            .arg(v.ordersHaveSalesman ? "salesman_id, " : "", v.ordersHaveSalesman ? "71," : ""));
    run("INSERT INTO sessions (id, cashier_id, start_session_time) VALUES ('s1', 501, 1700000000), "
        "('s2', 999, 1700000000), ('s3', NULL, 1700000000)");
    run("INSERT INTO client_transactions (id, client_id, order_id, cashier_id, amount, created_at) "
        "VALUES ('t1', 'c1', 'o1', 501, -6.0, 1700000100)");
  } else {
    run("INSERT INTO users (id, username) VALUES (7, 'ann')");
    run("INSERT INTO staff_members (id, user_id, cashier_external_id, is_admin, password) VALUES "
        "(70, 7, 501, 1, '0420')");
    run("INSERT INTO carts (id, name, client_id, salesman_id) VALUES (1, 'Buyer 1', 'c1', 70)");
    run("INSERT INTO orders (id, cart_id, staff_id, total_price, total_price_without_discount, "
        "date) VALUES ('o1', 9, 70, 6.0, 6.0, 1700000100)");
    run("INSERT INTO sessions (id, staff_id, start_session_time) VALUES ('s1', 70, 1700000000)");
    run("INSERT INTO client_transactions (id, client_id, order_id, staff_id, amount, created_at) "
        "VALUES ('t1', 'c1', 'o1', 70, -6.0, 1700000100)");
    if (version >= 11) run("UPDATE client_transactions SET account_id = 4");
  }
  if (version < 12) {
    run("INSERT INTO cart_items (id, cart_id, product_id, product_name, product_price, quantity, "
        "custom_price) VALUES (1, 1, 7, 'Green', 3.0, 2.5, 900.0)");
  } else {
    run("INSERT INTO cart_items (id, cart_id, product_id, quantity, custom_price) VALUES "
        "(1, 1, 7, 2.5, 900.0)");
  }
  run("INSERT INTO orders_products (cart_id, product_id, product_price, product_name, quantity, "
      "order_id, date) VALUES (9, 7, 3.0, 'Green', 2.0, 'o1', 1700000100)");
  run("INSERT INTO order_payment_methods (order_id, payment_method, payment_method_id, amount) "
      "VALUES ('o1', 'Cash', 2, 6.0)");
}

class SchemaMigrationTest : public ::testing::TestWithParam<Legacy> {
 protected:
  void build(const Legacy& v) {
    for (const auto& sql :
         test::legacySchemaSql(v.version, v.cashierIsSalesman, v.ordersHaveSalesman))
      conn.executeScript(sql);
    seed(conn, v);
  }
  void upgrade(int from) {
    db::onUpgrade(conn, from, db::kSchemaVersion, {[this] { ++syncRequests; }});
  }
  db::SqlRow one(const QString& sql) { return conn.select(sql).value(0); }
  int count(const QString& table) { return one("SELECT COUNT(*) AS n FROM " + table)["n"].toInt(); }

  test::PlainSqliteConnection conn;
  LogCapture log;
  int syncRequests = 0;
};

std::string legacyName(const ::testing::TestParamInfo<Legacy>& info) {
  return "v" + std::to_string(info.param.version) +
         (info.param.cashierIsSalesman ? "_salesman" : "") +
         (info.param.ordersHaveSalesman ? "_orderSalesman" : "");
}

TEST_P(SchemaMigrationTest, ReachesTheCurrentSchemaWithItsRows) {
  const Legacy v = GetParam();
  build(v);
  upgrade(v.version);

  EXPECT_EQ(schemaShape(conn), freshShape());
  EXPECT_EQ(one("PRAGMA foreign_keys")["foreign_keys"].toInt(), 1);
  EXPECT_TRUE(conn.select("PRAGMA foreign_key_check").isEmpty());
  EXPECT_EQ(one("PRAGMA integrity_check")["integrity_check"].toString(), "ok");

  EXPECT_EQ(Cart::fromRow(one("SELECT * FROM carts")),
            (Cart{.id = 1, .name = "Buyer 1", .clientId = QString("c1"), .salesmanId = 70}));
  EXPECT_EQ(
      CartItem::fromRow(one("SELECT * FROM cart_items")),
      (CartItem{.id = 1, .cartId = 1, .productId = 7, .quantity = 2.5, .customPrice = 900.0}));
  const Order order = Order::fromRow(one("SELECT * FROM orders"));
  EXPECT_EQ(order.staffId, 70);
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
  EXPECT_EQ(entry.accountId, v.version >= 11 ? std::optional<qint64>(4) : std::nullopt);
  EXPECT_EQ(entry.amount, -6.0);

  const Product product = Product::fromRow(one("SELECT * FROM products"));
  EXPECT_TRUE(product.status);
  EXPECT_EQ(product.inStock, 10.0);
  EXPECT_EQ(LOrganization::fromRow(one("SELECT * FROM organizations")).mainLogo,
            v.version >= 6 ? std::optional<QString>("top.png") : std::nullopt);
  const OrdersProduct line = OrdersProduct::fromRow(one("SELECT * FROM orders_products"));
  EXPECT_EQ(line.priceTypeId, std::nullopt);
  EXPECT_EQ(line.effectiveProductPrice, std::nullopt);
  EXPECT_EQ(count("order_payment_methods"), 1);
  EXPECT_EQ(Terminal::fromRow(one("SELECT * FROM terminals")).themeMode, "dark");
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
                                           Legacy{12}),
                         legacyName);

class SchemaMigrationStepsTest : public SchemaMigrationTest {};

// Lines in `expected` appear in the log in this order (others may come between).
void expectInOrder(const QStringList& lines, const QStringList& expected) {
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
  expectInOrder(
      lines, {"Database upgrade triggered - from version 2 to 13",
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
  EXPECT_TRUE(lines.last().startsWith("Migration to v13 work done — "))
      << lines.last().toStdString();
  EXPECT_FALSE(log.contains("status column added to org_price_types"));
  for (const auto& pin : {"0420", "1111", "2222"}) EXPECT_FALSE(log.contains(pin));
  EXPECT_TRUE(conn.select("SELECT name FROM sqlite_master WHERE name LIKE 'tmp_for_copy_%' OR "
                          "name = 'cashiers'")
                  .isEmpty());
}

TEST_F(SchemaMigrationStepsTest, VersionThreeCreatesAccountsBeforeAddingTheLedgerReference) {
  build({3});
  upgrade(3);
  expectInOrder(log.lines(),
                {"accounts table created", "account_id column added to client_transactions"});
  EXPECT_FALSE(log.contains("status column added to org_price_types"));
  EXPECT_FALSE(log.contains("Executing migration to version 3"));
}

TEST_F(SchemaMigrationStepsTest, VersionTwelveOnlyAddsThePriceTypeStatus) {
  build({12});
  upgrade(12);
  EXPECT_EQ(log.lines().mid(0, 3),
            QStringList({"Database upgrade triggered - from version 12 to 13",
                         "  columns of org_price_types: {id, name}",
                         "status column added to org_price_types"}));
  EXPECT_EQ(log.lines().size(), 4);
}

TEST_F(SchemaMigrationStepsTest, AColumnAlreadyThereIsNotAddedAgain) {
  build({4});
  conn.execute("ALTER TABLE orders_products ADD COLUMN price_type_id INTEGER NULL");
  upgrade(4);
  EXPECT_TRUE(
      log.contains("price_type_id column check/add completed for cart_items and "
                   "orders_products"));
  EXPECT_EQ(schemaShape(conn), freshShape());
}

TEST_F(SchemaMigrationStepsTest, AVersionAboveTheCurrentOneRunsNoStep) {
  test::PlainSqliteConnection fresh;
  db::onCreate(fresh);
  log.clear();
  fresh.clearStatements();
  db::onUpgrade(fresh, 14, 13);
  EXPECT_EQ(log.lines().size(), 2);
  EXPECT_EQ(log.lines().first(), "Database upgrade triggered - from version 14 to 13");
  EXPECT_TRUE(fresh.statements().isEmpty());
}

TEST_F(SchemaMigrationStepsTest, AFailingStepStopsTheUpgradeAndLeavesItsTableAsItWas) {
  // A cart_items table that cannot be rebuilt: its quantity column went missing.
  build({11});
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
  EXPECT_EQ(one("PRAGMA foreign_keys")["foreign_keys"].toInt(), 1);
  EXPECT_EQ(one("PRAGMA legacy_alter_table")["legacy_alter_table"].toInt(), 0);
  EXPECT_EQ(schemaShape(conn)["org_price_types"].filter("status").size(), 0)
      << "step 13 ran after a failed step";

  // Once the cause is gone, the same upgrade runs again from the same version.
  conn.execute("ALTER TABLE cart_items ADD COLUMN quantity REAL NOT NULL DEFAULT 1.0");
  log.clear();
  upgrade(11);
  EXPECT_EQ(schemaShape(conn), freshShape());
  EXPECT_EQ(one("SELECT quantity FROM cart_items")["quantity"].toDouble(), 1.0);
}

}  // namespace
