// The created schema, checked column by column against a list written out independently of
// the table descriptions.

#include <gtest/gtest.h>

#include <QStringList>

#include "infrastructure/datasources/migrations/schema_migrations.h"
#include "infrastructure/datasources/tables/tables.h"
#include "support/plain_sqlite_connection.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

struct ExpectedTable {
  QString name;
  // "name TYPE NULL|NOT NULL [DEFAULT x] [pk]"
  QStringList columns;
  // "column -> parent(id) ON DELETE action"
  QStringList foreignKeys;
  // Columns that must be declared INTEGER NOT NULL with a CHECK for 0 or 1. An integer column left
  // out must have no CHECK: organizations.status is absent here, while categories.status is
  // listed.
  QStringList booleans;
  bool autoIncrement;
  // One entry per UNIQUE constraint, with its columns in key order. A text primary key is not
  // listed here even though SQLite backs it with a unique index.
  QStringList unique;  // "a, b"
};

// A table comes after the ones its foreign keys refer to, for example carts after clients and
// staff_members. The list is built on the first call and shared as const, so a caller copies
// whatever it wants to sort.
const QList<ExpectedTable>& expectedTables() {
  static const QList<ExpectedTable> tables = {
      {"clients",
       {"id TEXT NOT NULL pk", "external_id INTEGER NOT NULL DEFAULT 0",
        "barcode_id TEXT NOT NULL DEFAULT ''", "first_name TEXT NOT NULL",
        "last_name TEXT NOT NULL", "avatar TEXT NULL", "phone_number TEXT NULL",
        "qr_code_id TEXT NOT NULL", "gender INTEGER NOT NULL DEFAULT 0",
        "created_at INTEGER NOT NULL", "updated_at INTEGER NOT NULL",
        "synced INTEGER NOT NULL DEFAULT 0", "status INTEGER NOT NULL DEFAULT 1",
        "is_deleted INTEGER NOT NULL DEFAULT 0", "refusal_reason TEXT NULL",
        "unconfirmed_uploads INTEGER NOT NULL DEFAULT 0", "organization_id INTEGER NULL",
        "pos_terminal_id INTEGER NULL"},
       {},
       {"synced", "is_deleted"},
       false,
       {}},
      {"users",
       {"id INTEGER NOT NULL pk", "username TEXT NOT NULL", "first_name TEXT NOT NULL DEFAULT ''",
        "last_name TEXT NOT NULL DEFAULT ''", "phone_number TEXT NULL", "avatar_url TEXT NULL"},
       {},
       {},
       false,
       {}},
      {"staff_members",
       {"id INTEGER NOT NULL pk", "user_id INTEGER NOT NULL", "cashier_external_id INTEGER NULL",
        "is_admin INTEGER NOT NULL DEFAULT 0", "is_salesman INTEGER NOT NULL DEFAULT 0",
        "password TEXT NOT NULL", "qrcode_id TEXT NULL"},
       {"user_id -> users(id) ON DELETE CASCADE"},
       {"is_admin", "is_salesman"},
       false,
       {}},
      {"carts",
       {"id INTEGER NOT NULL pk", "name TEXT NOT NULL", "client_id TEXT NULL",
        "salesman_id INTEGER NULL"},
       {"client_id -> clients(id) ON DELETE SET NULL",
        "salesman_id -> staff_members(id) ON DELETE SET NULL"},
       {},
       true,
       {}},
      {"categories",
       {"id INTEGER NOT NULL pk", "external_id INTEGER NOT NULL DEFAULT 0", "name TEXT NOT NULL",
        "main_image TEXT NULL", "status INTEGER NOT NULL", "date INTEGER NOT NULL"},
       {},
       {"status"},
       true,
       {}},
      {"products",
       {"id INTEGER NOT NULL pk", "name TEXT NOT NULL", "description TEXT NOT NULL DEFAULT ''",
        "category_id INTEGER NULL", "image TEXT NULL", "price REAL NOT NULL",
        "status INTEGER NOT NULL DEFAULT 1", "in_stock REAL NOT NULL DEFAULT 0.0",
        "bar_code TEXT NOT NULL DEFAULT ''", "is_pinned INTEGER NOT NULL DEFAULT 0",
        "measurement INTEGER NOT NULL DEFAULT 0"},
       {"category_id -> categories(id) ON DELETE SET NULL"},
       {"status", "is_pinned"},
       true,
       {}},
      {"cart_items",
       {"id INTEGER NOT NULL pk", "cart_id INTEGER NOT NULL", "product_id INTEGER NOT NULL",
        "quantity REAL NOT NULL", "custom_price REAL NOT NULL DEFAULT 0.0"},
       {"cart_id -> carts(id) ON DELETE CASCADE", "product_id -> products(id) ON DELETE CASCADE"},
       {},
       true,
       {"cart_id, product_id"}},
      {"orders",
       {"id TEXT NOT NULL pk", "external_id INTEGER NULL", "cart_id INTEGER NOT NULL",
        "client_id TEXT NULL", "salesman_id INTEGER NULL", "staff_id INTEGER NULL",
        "total_price REAL NOT NULL", "total_price_without_discount REAL NOT NULL",
        "change_amount REAL NULL", "date INTEGER NOT NULL",
        "is_refunded INTEGER NOT NULL DEFAULT 0", "refund_date_time INTEGER NULL",
        "invalidated INTEGER NOT NULL DEFAULT 0", "is_hidden INTEGER NOT NULL DEFAULT 0",
        "refusal_reason TEXT NULL", "unconfirmed_uploads INTEGER NOT NULL DEFAULT 0",
        "organization_id INTEGER NULL", "pos_terminal_id INTEGER NULL"},
       {"salesman_id -> staff_members(id) ON DELETE SET NULL",
        "staff_id -> staff_members(id) ON DELETE SET NULL"},
       {"is_refunded", "invalidated", "is_hidden"},
       false,
       {"cart_id"}},
      {"orders_products",
       {"id INTEGER NOT NULL pk", "cart_id INTEGER NOT NULL", "product_id INTEGER NOT NULL",
        "product_price REAL NOT NULL", "custom_product_price REAL NOT NULL DEFAULT 0.0",
        "effective_product_price REAL NULL", "product_name TEXT NOT NULL", "quantity REAL NOT NULL",
        "order_id TEXT NOT NULL", "price_type_id INTEGER NULL", "date INTEGER NOT NULL"},
       {},
       {},
       true,
       {}},
      {"order_payment_methods",
       {"id INTEGER NOT NULL pk", "order_id TEXT NOT NULL", "payment_method TEXT NOT NULL",
        "payment_method_id INTEGER NOT NULL", "amount REAL NOT NULL"},
       {},
       {},
       true,
       {}},
      {"terminals",
       {"id INTEGER NOT NULL pk", "name TEXT NOT NULL", "theme_mode TEXT NOT NULL",
        "category_layout_type TEXT NOT NULL DEFAULT 'category_list_horizontal'",
        "product_layout_type TEXT NOT NULL DEFAULT 'product_grid_small'"},
       {},
       {},
       true,
       {}},
      {"organizations",
       {"id INTEGER NOT NULL pk", "name TEXT NOT NULL", "status INTEGER NOT NULL",
        "has_clients INTEGER NOT NULL DEFAULT 0", "multi_buyer INTEGER NOT NULL DEFAULT 0",
        "customize_cart_price INTEGER NOT NULL DEFAULT 0", "main_logo TEXT NULL",
        "bottom_image TEXT NULL", "app_sync_interval INTEGER NOT NULL DEFAULT 3"},
       {},
       {"has_clients", "multi_buyer", "customize_cart_price"},
       true,
       {}},
      {"sessions",
       {"id TEXT NOT NULL pk", "staff_id INTEGER NOT NULL", "start_session_time INTEGER NULL",
        "end_session_time INTEGER NULL", "synced INTEGER NOT NULL DEFAULT 0",
        "refusal_reason TEXT NULL", "unconfirmed_uploads INTEGER NOT NULL DEFAULT 0",
        "left_at INTEGER NULL", "organization_id INTEGER NULL", "pos_terminal_id INTEGER NULL"},
       {"staff_id -> staff_members(id) ON DELETE CASCADE"},
       {"synced"},
       false,
       {}},
      {"org_payment_methods",
       {"id INTEGER NOT NULL pk", "org_id INTEGER NOT NULL", "name TEXT NOT NULL",
        "type INTEGER NOT NULL", "default_method INTEGER NOT NULL"},
       {"org_id -> organizations(id) ON DELETE CASCADE"},
       {"default_method"},
       true,
       {}},
      {"accounts",
       {"id INTEGER NOT NULL pk", "name TEXT NOT NULL", "type INTEGER NOT NULL"},
       {},
       {},
       false,
       {}},
      {"client_transactions",
       {"id TEXT NOT NULL pk", "client_id TEXT NOT NULL", "order_id TEXT NULL",
        "staff_id INTEGER NULL", "account_id INTEGER NULL", "amount REAL NOT NULL",
        "description TEXT NOT NULL DEFAULT ''", "created_at INTEGER NOT NULL",
        "synced INTEGER NOT NULL DEFAULT 0", "organization_id INTEGER NULL",
        "pos_terminal_id INTEGER NULL"},
       {"client_id -> clients(id) ON DELETE CASCADE", "order_id -> orders(id) ON DELETE SET NULL",
        "staff_id -> staff_members(id) ON DELETE SET NULL",
        "account_id -> accounts(id) ON DELETE SET NULL"},
       {"synced"},
       false,
       {}},
      {"org_price_types",
       {"id INTEGER NOT NULL pk", "name TEXT NOT NULL", "status INTEGER NOT NULL DEFAULT 0"},
       {},
       {"status"},
       false,
       {}},
      {"product_price_types",
       {"id INTEGER NOT NULL pk", "product_id INTEGER NOT NULL", "price_type_id INTEGER NOT NULL",
        "price REAL NULL"},
       {"product_id -> products(id) ON DELETE CASCADE",
        "price_type_id -> org_price_types(id) ON DELETE CASCADE"},
       {},
       false,
       {}},
      {"till_owner",
       {"id INTEGER NOT NULL pk", "organization_id INTEGER NOT NULL",
        "organization_name TEXT NOT NULL DEFAULT ''", "pos_terminal_id INTEGER NOT NULL",
        "pos_terminal_name TEXT NOT NULL DEFAULT ''"},
       {},
       {},
       false,
       {}},
  };
  return tables;
}

QStringList columnsOf(db::Connection& c, const QString& table) {
  QStringList out;
  for (const auto& r : c.select(QStringLiteral("PRAGMA table_info('%1')").arg(table))) {
    QString text = r["name"].toString() + ' ' + r["type"].toString() +
                   (r["notnull"].toInt() ? " NOT NULL" : " NULL");
    // dflt_value holds the default as SQL text, so a string keeps its quotes and an empty one
    // appears as DEFAULT ''. SQL NULL here means that no default was declared.
    if (!db::isSqlNull(r["dflt_value"])) text += " DEFAULT " + r["dflt_value"].toString();
    if (r["pk"].toInt()) text += " pk";
    out << text;
  }
  return out;
}

QStringList foreignKeysOf(db::Connection& c, const QString& table) {
  QStringList out;
  for (const auto& r : c.select(QStringLiteral("PRAGMA foreign_key_list('%1')").arg(table)))
    out << r["from"].toString() + " -> " + r["table"].toString() + '(' + r["to"].toString() +
               ") ON DELETE " + r["on_delete"].toString();
  out.sort();
  return out;
}

// Gives the columns of a table's UNIQUE constraints: orders yields "cart_id" and cart_items yields
// "cart_id, product_id".
QStringList uniqueKeysOf(db::Connection& c, const QString& table) {
  QStringList out;
  for (const auto& index : c.select(QStringLiteral("PRAGMA index_list('%1')").arg(table))) {
    // Origin u marks an index made for a UNIQUE constraint, c one from CREATE INDEX and pk one for
    // a primary key. So clients yields nothing, although it has a text key and two created
    // indices.
    if (index["origin"].toString() != "u") continue;
    QStringList cols;
    // index_info lists the columns by their rank in the index, so the joined text also checks the
    // column order of a key over two columns.
    for (const auto& col :
         c.select(QStringLiteral("PRAGMA index_info('%1')").arg(index["name"].toString())))
      cols << col["name"].toString();
    out << cols.join(", ");
  }
  return out;
}

class SchemaDefinitionTest : public ::testing::Test {
 protected:
  void SetUp() override { db::createSchema(conn); }
  // Reads the CREATE statement as SQLite stored it. With no match, value(0) gives a default row
  // and the text is empty, so a missing table does not make the lookup run past the end.
  QString tableSql(const QString& name) {
    return conn.select("SELECT sql FROM sqlite_master WHERE name = ?", {name})
        .value(0)["sql"]
        .toString();
  }
  test::PlainSqliteConnection conn;
};

TEST_F(SchemaDefinitionTest, EveryTableMatchesItsColumnList) {
  QStringList created;
  // The name filter drops SQLite's own tables, such as sqlite_sequence, which appears once a table
  // uses AUTOINCREMENT. Rowid order in sqlite_master is the order of creation here.
  for (const auto& r : conn.select("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                   "name NOT LIKE 'sqlite_%' ORDER BY rowid"))
    created << r["name"].toString();
  QStringList expectedNames;
  for (const auto& t : expectedTables()) expectedNames << t.name;
  EXPECT_EQ(created, expectedNames) << "tables or their creation order differ";

  for (const auto& t : expectedTables()) {
    SCOPED_TRACE(t.name.toStdString());
    EXPECT_EQ(columnsOf(conn, t.name), t.columns);
    QStringList fks = t.foreignKeys;
    fks.sort();
    EXPECT_EQ(foreignKeysOf(conn, t.name), fks);
    // Neither side is sorted here, which works because no table in the list has more than one
    // UNIQUE constraint.
    EXPECT_EQ(uniqueKeysOf(conn, t.name), t.unique);
    const QString sql = tableSql(t.name);
    EXPECT_EQ(sql.contains("AUTOINCREMENT"), t.autoIncrement) << sql.toStdString();
    // A CHECK with IN lets NULL through, since a row is rejected only on a false result. The
    // column therefore has to be NOT NULL as well.
    for (const auto& b : t.booleans)
      EXPECT_TRUE(sql.contains(QStringLiteral("\"%1\" INTEGER NOT NULL").arg(b)) &&
                  sql.contains(QStringLiteral("CHECK (\"%1\" IN (0, 1))").arg(b)))
          << b.toStdString() << " in " << sql.toStdString();
    // Closes the other direction: a CHECK on a column that is not listed raises the count. For
    // orders, three listed columns must meet exactly three CHECKs.
    EXPECT_EQ(sql.count("CHECK"), t.booleans.size()) << sql.toStdString();
  }
}

TEST_F(SchemaDefinitionTest, CreateStatementsHaveTheirExactForm) {
  // An AUTOINCREMENT key is declared inline with its column, as SQLite demands, and text defaults
  // are quoted.
  EXPECT_EQ(
      db::schema::terminals().createSql(),
      R"(CREATE TABLE IF NOT EXISTS "terminals" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "theme_mode" TEXT NOT NULL, "category_layout_type" TEXT NOT NULL DEFAULT 'category_list_horizontal', "product_layout_type" TEXT NOT NULL DEFAULT 'product_grid_small');)");
  // A text key moves to a PRIMARY KEY clause after the columns, followed by UNIQUE. cart_id and
  // client_id have no REFERENCES, so deleting a cart or a client leaves the ids in the order
  // untouched.
  EXPECT_EQ(
      db::schema::orders().createSql(),
      R"(CREATE TABLE IF NOT EXISTS "orders" ("id" TEXT NOT NULL, "external_id" INTEGER NULL, "cart_id" INTEGER NOT NULL, "client_id" TEXT NULL, "salesman_id" INTEGER NULL REFERENCES staff_members (id) ON DELETE SET NULL, "staff_id" INTEGER NULL REFERENCES staff_members (id) ON DELETE SET NULL, "total_price" REAL NOT NULL, "total_price_without_discount" REAL NOT NULL, "change_amount" REAL NULL, "date" INTEGER NOT NULL, "is_refunded" INTEGER NOT NULL DEFAULT 0 CHECK ("is_refunded" IN (0, 1)), "refund_date_time" INTEGER NULL, "invalidated" INTEGER NOT NULL DEFAULT 0 CHECK ("invalidated" IN (0, 1)), "is_hidden" INTEGER NOT NULL DEFAULT 0 CHECK ("is_hidden" IN (0, 1)), "refusal_reason" TEXT NULL, "unconfirmed_uploads" INTEGER NOT NULL DEFAULT 0, "organization_id" INTEGER NULL, "pos_terminal_id" INTEGER NULL, PRIMARY KEY ("id"), UNIQUE ("cart_id"));)");
  EXPECT_EQ(
      db::schema::cartItems().createSql(),
      R"(CREATE TABLE IF NOT EXISTS "cart_items" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "cart_id" INTEGER NOT NULL REFERENCES carts (id) ON DELETE CASCADE, "product_id" INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE, "quantity" REAL NOT NULL, "custom_price" REAL NOT NULL DEFAULT 0.0, UNIQUE ("cart_id", "product_id"));)");
}

TEST_F(SchemaDefinitionTest, IndicesAndTriggersComeAfterTheTablesExactly) {
  // The name filter also leaves out the indices SQLite makes itself for keys and UNIQUE
  // constraints, whose names begin with sqlite_autoindex.
  const auto objects = conn.select(
      "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE "
      "'sqlite_%' ORDER BY rowid");
  const QStringList madeAt{"clients", "orders", "sessions", "client_transactions"};
  // With 19 tables, 2 indices and 4 triggers this is 25. It asserts, because the lookups below
  // would run past the end of a shorter list.
  ASSERT_EQ(objects.size(), expectedTables().size() + 2 + madeAt.size());
  const qsizetype first = expectedTables().size();
  EXPECT_EQ(objects[first]["sql"].toString(),
            "CREATE INDEX idx_clients_barcode_id ON clients (barcode_id)");
  EXPECT_EQ(objects[first + 1]["sql"].toString(),
            "CREATE INDEX idx_clients_status_deleted ON clients (status, is_deleted)");
  // Triggers sit at positions 21 to 24. A trigger fires when an inserted row has no
  // organization_id and till_owner has a row; it then copies both ids from the till_owner row with
  // id 1. A row that brings its own organization_id is left as it is. The new row is addressed by
  // rowid, which these tables have besides their text key. The single arg call fills all the %1
  // places, so clients gives clients_made_at.
  for (qsizetype i = 0; i < madeAt.size(); ++i) {
    const QString table = madeAt[i];
    EXPECT_EQ(objects[first + 2 + i]["sql"].toString(),
              QStringLiteral(
                  "CREATE TRIGGER %1_made_at AFTER INSERT ON %1 WHEN NEW.organization_id IS NULL "
                  "AND EXISTS (SELECT 1 FROM till_owner) BEGIN UPDATE %1 SET organization_id = "
                  "(SELECT organization_id FROM till_owner WHERE id = 1), pos_terminal_id = "
                  "(SELECT pos_terminal_id FROM till_owner WHERE id = 1) WHERE rowid = "
                  "NEW.rowid; END")
                  .arg(table));
  }
}

// Both lists follow allTables(), so a table added, moved or given another row class shows up here.
// Row class names do not derive from table names by one rule: organizations has LOrganization and
// till_owner has TillOwnerRow.
TEST_F(SchemaDefinitionTest, ClassNamesFollowTheTables) {
  const QStringList rows = {"Client",        "User",
                            "StaffMember",   "Cart",
                            "Category",      "Product",
                            "CartItem",      "Order",
                            "OrdersProduct", "OrderPaymentMethod",
                            "Terminal",      "LOrganization",
                            "Session",       "OrgPaymentMethod",
                            "Account",       "ClientTransaction",
                            "OrgPriceType",  "ProductPriceType",
                            "TillOwnerRow"};
  QStringList actualRows, companionless;
  for (const auto* t : db::schema::allTables()) {
    actualRows << t->rowClass;
    if (t->companionClass.isEmpty()) companionless << t->name;
  }
  EXPECT_EQ(actualRows, rows);
  EXPECT_EQ(companionless, QStringList({"products", "product_price_types", "till_owner"}));
}

}  // namespace
