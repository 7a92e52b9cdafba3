/*
 * Builds the SQL of database files at older schema versions, reads the shape of a database back
 * and fills one with sample rows. legacySchemaSql() starts from a base, version2() or version3(),
 * adds what changesOf() gives for each version from 4 to the requested one and ends by setting
 * user_version. schemaShape() turns an open database into text entries, so that two databases can
 * be compared. seedLegacyRows() must get the same version and flags as the schema, because they
 * decide which tables and columns its statements name.
 */
#include "support/legacy_schema.h"

#include "infrastructure/datasources/tables/table_support.h"
#include "infrastructure/products/catalogue_indices.h"

namespace kelvu::test {

namespace {

// Shared by both base schemas. The columns refusal_reason and unconfirmed_uploads must stay out of
// it: changesOf() adds them with ALTER TABLE, which fails on a column that is already there.
const char* kClients =
    R"(CREATE TABLE IF NOT EXISTS "clients" ("id" TEXT NOT NULL, "external_id" INTEGER NOT NULL DEFAULT 0, "barcode_id" TEXT NOT NULL DEFAULT '', "first_name" TEXT NOT NULL, "last_name" TEXT NOT NULL, "avatar" TEXT NULL, "phone_number" TEXT NULL, "qr_code_id" TEXT NOT NULL, "gender" INTEGER NOT NULL DEFAULT 0, "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, "synced" INTEGER NOT NULL DEFAULT 0 CHECK ("synced" IN (0, 1)), "status" INTEGER NOT NULL DEFAULT 1, "is_deleted" INTEGER NOT NULL DEFAULT 0 CHECK ("is_deleted" IN (0, 1)), PRIMARY KEY ("id"));)";
const char* kCategories =
    R"(CREATE TABLE IF NOT EXISTS "categories" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "external_id" INTEGER NOT NULL DEFAULT 0, "name" TEXT NOT NULL, "main_image" TEXT NULL, "status" INTEGER NOT NULL CHECK ("status" IN (0, 1)), "date" INTEGER NOT NULL);)";
// Before version 8: no status.
const char* kProductsOld =
    R"(CREATE TABLE IF NOT EXISTS "products" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "description" TEXT NOT NULL DEFAULT '', "category_id" INTEGER NULL REFERENCES categories (id) ON DELETE SET NULL, "image" TEXT NULL, "price" REAL NOT NULL, "in_stock" REAL NOT NULL DEFAULT 0.0, "bar_code" TEXT NOT NULL DEFAULT '', "is_pinned" INTEGER NOT NULL DEFAULT 0 CHECK ("is_pinned" IN (0, 1)), "measurement" INTEGER NOT NULL DEFAULT 0);)";
// Before version 12: the line kept copies of the product's name and price.
const char* kCartItemsOld =
    R"(CREATE TABLE IF NOT EXISTS "cart_items" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "cart_id" INTEGER NOT NULL REFERENCES carts (id) ON DELETE CASCADE, "product_id" INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE, "product_name" TEXT NOT NULL, "product_price" REAL NOT NULL, "quantity" REAL NOT NULL, "custom_price" REAL NOT NULL DEFAULT 0.0, "price_type_id" INTEGER NULL, UNIQUE ("cart_id", "product_id"));)";
// Replaces kCartItemsOld through step 12 of changesOf(). Besides the copied name and price,
// price_type_id is gone as well.
const char* kCartItems =
    R"(CREATE TABLE IF NOT EXISTS "cart_items" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "cart_id" INTEGER NOT NULL REFERENCES carts (id) ON DELETE CASCADE, "product_id" INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE, "quantity" REAL NOT NULL, "custom_price" REAL NOT NULL DEFAULT 0.0, UNIQUE ("cart_id", "product_id"));)";
// Before version 5: neither price_type_id nor effective_product_price.
const char* kOrdersProductsOld =
    R"(CREATE TABLE IF NOT EXISTS "orders_products" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "cart_id" INTEGER NOT NULL, "product_id" INTEGER NOT NULL, "product_price" REAL NOT NULL, "custom_product_price" REAL NOT NULL DEFAULT 0.0, "product_name" TEXT NOT NULL, "quantity" REAL NOT NULL, "order_id" TEXT NOT NULL, "date" INTEGER NOT NULL);)";
const char* kOrderPaymentMethods =
    R"(CREATE TABLE IF NOT EXISTS "order_payment_methods" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "order_id" TEXT NOT NULL, "payment_method" TEXT NOT NULL, "payment_method_id" INTEGER NOT NULL, "amount" REAL NOT NULL);)";
const char* kTerminals =
    R"(CREATE TABLE IF NOT EXISTS "terminals" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "theme_mode" TEXT NOT NULL, "category_layout_type" TEXT NOT NULL DEFAULT 'category_list_horizontal', "product_layout_type" TEXT NOT NULL DEFAULT 'product_grid_small');)";
// Before version 6: no receipt images.
const char* kOrganizationsOld =
    R"(CREATE TABLE IF NOT EXISTS "organizations" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "status" INTEGER NOT NULL, "has_clients" INTEGER NOT NULL DEFAULT 0 CHECK ("has_clients" IN (0, 1)), "multi_buyer" INTEGER NOT NULL DEFAULT 0 CHECK ("multi_buyer" IN (0, 1)), "customize_cart_price" INTEGER NOT NULL DEFAULT 0 CHECK ("customize_cart_price" IN (0, 1)), "app_sync_interval" INTEGER NOT NULL DEFAULT 3);)";
const char* kOrgPaymentMethods =
    R"(CREATE TABLE IF NOT EXISTS "org_payment_methods" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "org_id" INTEGER NOT NULL REFERENCES organizations (id) ON DELETE CASCADE, "name" TEXT NOT NULL, "type" INTEGER NOT NULL, "default_method" INTEGER NOT NULL CHECK ("default_method" IN (0, 1)));)";
// SQLite keeps the text of a CREATE INDEX as it was written and schemaShape() returns that text,
// so even the spacing here matters when shapes are compared.
const char* kIndexBarcode = "CREATE INDEX idx_clients_barcode_id ON clients (barcode_id)";
const char* kIndexStatus =
    "CREATE INDEX idx_clients_status_deleted ON clients (status, is_deleted)";

// The flags choose between variants of version 2 that differ in one column each: is_salesman in
// cashiers and salesman_id in orders. An optional column is a fragment with its own trailing comma
// and space, put in at %1, so an empty string still leaves valid SQL.
QStringList version2(bool cashierIsSalesman, bool ordersHaveSalesman) {
  const QString salesmanColumn =
      cashierIsSalesman
          ? QStringLiteral(
                R"("is_salesman" INTEGER NOT NULL DEFAULT 0 CHECK ("is_salesman" IN (0, 1)), )")
          : QString();
  const QString ordersSalesman =
      ordersHaveSalesman ? QStringLiteral(R"("salesman_id" INTEGER NULL, )") : QString();
  // The cashier_id columns in this layout have no foreign key, so rows may name a cashier that is
  // not in the table. seedLegacyRows() relies on that for one of its sessions.
  return {
      kClients,
      QStringLiteral(
          R"(CREATE TABLE IF NOT EXISTS "cashiers" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "external_id" INTEGER NULL, "staff_id" INTEGER NULL, "user_id" INTEGER NOT NULL, "username" TEXT NOT NULL, "first_name" TEXT NOT NULL DEFAULT '', "last_name" TEXT NOT NULL DEFAULT '', "phone_number" TEXT NULL, "is_admin" INTEGER NOT NULL DEFAULT 0 CHECK ("is_admin" IN (0, 1)), %1"password" TEXT NOT NULL);)")
          .arg(salesmanColumn),
      QStringLiteral(
          R"(CREATE TABLE IF NOT EXISTS "carts" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "client_id" TEXT NULL REFERENCES clients (id) ON DELETE SET NULL, "cashier_id" INTEGER NULL);)"),
      kCategories,
      kProductsOld,
      kCartItemsOld,
      QStringLiteral(
          R"(CREATE TABLE IF NOT EXISTS "orders" ("id" TEXT NOT NULL, "external_id" INTEGER NULL, "cart_id" INTEGER NOT NULL, "client_id" TEXT NULL, "cashier_id" INTEGER NULL, %1"total_price" REAL NOT NULL, "total_price_without_discount" REAL NOT NULL, "change_amount" REAL NULL, "date" INTEGER NOT NULL, "is_refunded" INTEGER NOT NULL DEFAULT 0 CHECK ("is_refunded" IN (0, 1)), "refund_date_time" INTEGER NULL, "invalidated" INTEGER NOT NULL DEFAULT 0 CHECK ("invalidated" IN (0, 1)), "is_hidden" INTEGER NOT NULL DEFAULT 0 CHECK ("is_hidden" IN (0, 1)), PRIMARY KEY ("id"), UNIQUE ("cart_id"));)")
          .arg(ordersSalesman),
      kOrdersProductsOld,
      kOrderPaymentMethods,
      kTerminals,
      kOrganizationsOld,
      QStringLiteral(
          R"(CREATE TABLE IF NOT EXISTS "sessions" ("id" TEXT NOT NULL, "cashier_id" INTEGER NULL, "start_session_time" INTEGER NULL, "end_session_time" INTEGER NULL, "synced" INTEGER NOT NULL DEFAULT 0 CHECK ("synced" IN (0, 1)), PRIMARY KEY ("id"));)"),
      kOrgPaymentMethods,
      QStringLiteral(
          R"(CREATE TABLE IF NOT EXISTS "client_transactions" ("id" TEXT NOT NULL, "client_id" TEXT NOT NULL REFERENCES clients (id) ON DELETE CASCADE, "order_id" TEXT NULL REFERENCES orders (id) ON DELETE SET NULL, "cashier_id" INTEGER NULL, "amount" REAL NOT NULL, "description" TEXT NOT NULL DEFAULT '', "created_at" INTEGER NOT NULL, "synced" INTEGER NOT NULL DEFAULT 0 CHECK ("synced" IN (0, 1)), PRIMARY KEY ("id"));)"),
      kIndexBarcode,
      kIndexStatus,
  };
}

// As a version-3 application created a new file.
QStringList version3() {
  // The cashiers table is split here: users holds the person, staff_members the role and the
  // password. Carts, orders, sessions and client transactions now point to staff_members by
  // foreign key. With foreign keys enforced, deleting a staff member deletes the sessions too,
  // since staff_id is NOT NULL there, while the other three keep their rows with a null. Products,
  // cart lines, order lines and organisations still have their old form, which the steps in
  // changesOf() build on.
  return {
      kClients,
      QStringLiteral(
          R"(CREATE TABLE IF NOT EXISTS "users" ("id" INTEGER NOT NULL, "username" TEXT NOT NULL, "first_name" TEXT NOT NULL DEFAULT '', "last_name" TEXT NOT NULL DEFAULT '', "phone_number" TEXT NULL, PRIMARY KEY ("id"));)"),
      QStringLiteral(
          R"(CREATE TABLE IF NOT EXISTS "staff_members" ("id" INTEGER NOT NULL, "user_id" INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE, "cashier_external_id" INTEGER NULL, "is_admin" INTEGER NOT NULL DEFAULT 0 CHECK ("is_admin" IN (0, 1)), "is_salesman" INTEGER NOT NULL DEFAULT 0 CHECK ("is_salesman" IN (0, 1)), "password" TEXT NOT NULL, PRIMARY KEY ("id"));)"),
      QStringLiteral(
          R"(CREATE TABLE IF NOT EXISTS "carts" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "client_id" TEXT NULL REFERENCES clients (id) ON DELETE SET NULL, "salesman_id" INTEGER NULL REFERENCES staff_members (id) ON DELETE SET NULL);)"),
      kCategories,
      kProductsOld,
      kCartItemsOld,
      QStringLiteral(
          R"(CREATE TABLE IF NOT EXISTS "orders" ("id" TEXT NOT NULL, "external_id" INTEGER NULL, "cart_id" INTEGER NOT NULL, "client_id" TEXT NULL, "salesman_id" INTEGER NULL REFERENCES staff_members (id) ON DELETE SET NULL, "staff_id" INTEGER NULL REFERENCES staff_members (id) ON DELETE SET NULL, "total_price" REAL NOT NULL, "total_price_without_discount" REAL NOT NULL, "change_amount" REAL NULL, "date" INTEGER NOT NULL, "is_refunded" INTEGER NOT NULL DEFAULT 0 CHECK ("is_refunded" IN (0, 1)), "refund_date_time" INTEGER NULL, "invalidated" INTEGER NOT NULL DEFAULT 0 CHECK ("invalidated" IN (0, 1)), "is_hidden" INTEGER NOT NULL DEFAULT 0 CHECK ("is_hidden" IN (0, 1)), PRIMARY KEY ("id"), UNIQUE ("cart_id"));)"),
      kOrdersProductsOld,
      kOrderPaymentMethods,
      kTerminals,
      kOrganizationsOld,
      QStringLiteral(
          R"(CREATE TABLE IF NOT EXISTS "sessions" ("id" TEXT NOT NULL, "staff_id" INTEGER NOT NULL REFERENCES staff_members (id) ON DELETE CASCADE, "start_session_time" INTEGER NULL, "end_session_time" INTEGER NULL, "synced" INTEGER NOT NULL DEFAULT 0 CHECK ("synced" IN (0, 1)), PRIMARY KEY ("id"));)"),
      kOrgPaymentMethods,
      QStringLiteral(
          R"(CREATE TABLE IF NOT EXISTS "client_transactions" ("id" TEXT NOT NULL, "client_id" TEXT NOT NULL REFERENCES clients (id) ON DELETE CASCADE, "order_id" TEXT NULL REFERENCES orders (id) ON DELETE SET NULL, "staff_id" INTEGER NULL REFERENCES staff_members (id) ON DELETE SET NULL, "amount" REAL NOT NULL, "description" TEXT NOT NULL DEFAULT '', "created_at" INTEGER NOT NULL, "synced" INTEGER NOT NULL DEFAULT 0 CHECK ("synced" IN (0, 1)), PRIMARY KEY ("id"));)"),
      kIndexBarcode,
      kIndexStatus,
  };
}

// What each later version changed in the files it opened.
QStringList changesOf(int version) {
  // A step holds only the difference from the version before, so the steps are right only when run
  // in order on top of version3(). A version without a case gives an empty list and leaves the
  // tables as they were.
  switch (version) {
    // Both references of product_price_types cascade: with foreign keys enforced, removing the
    // product or the price type removes its price row too. The price itself may be null.
    case 4:
      return {
          QStringLiteral(
              R"(CREATE TABLE IF NOT EXISTS "org_price_types" ("id" INTEGER NOT NULL, "name" TEXT NOT NULL, PRIMARY KEY ("id"));)"),
          QStringLiteral(
              R"(CREATE TABLE IF NOT EXISTS "product_price_types" ("id" INTEGER NOT NULL, "product_id" INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE, "price_type_id" INTEGER NOT NULL REFERENCES org_price_types (id) ON DELETE CASCADE, "price" REAL NULL, PRIMARY KEY ("id"));)"),
      };
    case 5:
      return {QStringLiteral(
          R"(ALTER TABLE "orders_products" ADD COLUMN "price_type_id" INTEGER NULL;)")};
    case 6:
      return {
          QStringLiteral(R"(ALTER TABLE "organizations" ADD COLUMN "main_logo" TEXT NULL;)"),
          QStringLiteral(R"(ALTER TABLE "organizations" ADD COLUMN "bottom_image" TEXT NULL;)")};
    case 7:
      return {QStringLiteral(
          R"(ALTER TABLE "orders_products" ADD COLUMN "effective_product_price" REAL NULL;)")};
    // SQLite takes an added NOT NULL column only with a default that is not null. Products already
    // in the file get this default, so they all have status 1 after the step.
    case 8:
      return {QStringLiteral(
          R"(ALTER TABLE "products" ADD COLUMN "status" INTEGER NOT NULL DEFAULT 1 CHECK ("status" IN (0, 1));)")};
    // These two tables exist only in the layout of version3(), so the step cannot be run on the
    // tables of version2().
    case 9:
      return {QStringLiteral(R"(ALTER TABLE "staff_members" ADD COLUMN "qrcode_id" TEXT NULL;)"),
              QStringLiteral(R"(ALTER TABLE "users" ADD COLUMN "avatar_url" TEXT NULL;)")};
    case 10:
      return {QStringLiteral(
          R"(CREATE TABLE IF NOT EXISTS "accounts" ("id" INTEGER NOT NULL, "name" TEXT NOT NULL, "type" INTEGER NOT NULL, PRIMARY KEY ("id"));)")};
    // With foreign keys on, SQLite accepts an added column with REFERENCES only if its default is
    // null, as it is here. Transactions already stored therefore have no account.
    case 11:
      return {QStringLiteral(
          R"(ALTER TABLE "client_transactions" ADD COLUMN "account_id" INTEGER NULL REFERENCES accounts (id) ON DELETE SET NULL;)")};
    // The drop must come first. kCartItems says IF NOT EXISTS, so in the other order the create
    // would do nothing and the drop would then leave no cart_items table at all. Cart lines stored
    // before the step are not carried over.
    case 12:
      return {QStringLiteral(R"(DROP TABLE "cart_items";)"), kCartItems};
    // Price types already stored get status 0, whereas the products got 1 in step 8.
    case 13:
      return {QStringLiteral(
          R"(ALTER TABLE "org_price_types" ADD COLUMN "status" INTEGER NOT NULL DEFAULT 0 CHECK ("status" IN (0, 1));)")};
    case 14:
      return {QStringLiteral(R"(ALTER TABLE "clients" ADD COLUMN "refusal_reason" TEXT NULL;)"),
              QStringLiteral(R"(ALTER TABLE "orders" ADD COLUMN "refusal_reason" TEXT NULL;)")};
    // Clients and orders have had refusal_reason since step 14 and need only the counter; sessions
    // get both columns at once.
    case 15:
      return {
          QStringLiteral(
              R"(ALTER TABLE "clients" ADD COLUMN "unconfirmed_uploads" INTEGER NOT NULL DEFAULT 0;)"),
          QStringLiteral(
              R"(ALTER TABLE "orders" ADD COLUMN "unconfirmed_uploads" INTEGER NOT NULL DEFAULT 0;)"),
          QStringLiteral(R"(ALTER TABLE "sessions" ADD COLUMN "refusal_reason" TEXT NULL;)"),
          QStringLiteral(
              R"(ALTER TABLE "sessions" ADD COLUMN "unconfirmed_uploads" INTEGER NOT NULL DEFAULT 0;)")};
    case 16:
      return {QStringLiteral(R"(ALTER TABLE "sessions" ADD COLUMN "left_at" INTEGER NULL;)")};
    default:
      return {};
  }
}

}  // namespace

// Version 6, for example, gives the version-3 statements, then steps 4, 5 and 6, then user_version
// 6. For versions 2 and 3 the loop does not run, as it starts at 4. The two flags have an effect
// only up to version 2.
QStringList legacySchemaSql(int version, bool cashierIsSalesman, bool ordersHaveSalesman) {
  QStringList sql = version <= 2 ? version2(cashierIsSalesman, ordersHaveSalesman) : version3();
  for (int v = 4; v <= version; ++v) sql << changesOf(v);
  sql << QStringLiteral("PRAGMA user_version = %1;").arg(version);
  return sql;
}

// Tables with their columns (any order: added columns come last in an upgraded file), foreign
// keys and unique keys; and the indices. The catalogue's search index, search order index and
// counts, which every opening adds beside the schema, are left out.
QMap<QString, QStringList> schemaShape(db::Connection& c) {
  QMap<QString, QStringList> shape;
  // Names that begin with sqlite_ are SQLite's own, such as sqlite_sequence, which comes with
  // AUTOINCREMENT, and the automatic indices behind UNIQUE and TEXT primary keys.
  for (const auto& t : c.select("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE "
                                "'sqlite_%' ORDER BY name")) {
    const QString name = t["name"].toString();
    // Triggers are skipped whichever table they belong to. The search table is matched by prefix,
    // which also takes out objects whose names merely begin with its name; the other three names
    // must match in full.
    if (t["type"].toString() == "trigger" ||
        name.startsWith(QLatin1String(catalogue_indices::kSearchTable)) ||
        name == QLatin1String(catalogue_indices::kCountsTable) ||
        name == QLatin1String(catalogue_indices::kFragmentCountsTable) ||
        name == QLatin1String(catalogue_indices::kSearchOrderIndex))
      continue;
    // The SQL of the indices is gathered under the one key "indices". This list is not sorted
    // below; its order comes from the ORDER BY name of the query.
    if (t["type"].toString() == "index") {
      shape["indices"] << t["sql"].toString();
      continue;
    }
    QStringList& entries = shape[name];
    // The quantity of a cart line, for example, becomes "quantity REAL notnull=1 default=none
    // pk=0". A column without a default reads "none", which keeps it apart from one whose default
    // is an empty text.
    for (const auto& r : c.select(QStringLiteral("PRAGMA table_info('%1')").arg(name)))
      entries << QStringLiteral("%1 %2 notnull=%3 default=%4 pk=%5")
                     .arg(r["name"].toString(), r["type"].toString(), r["notnull"].toString(),
                          db::isSqlNull(r["dflt_value"]) ? "none" : r["dflt_value"].toString(),
                          r["pk"].toString());
    // The client of a cart, for example, becomes "fk client_id -> clients(id) SET NULL", so a
    // changed delete rule shows up as a difference.
    for (const auto& r : c.select(QStringLiteral("PRAGMA foreign_key_list('%1')").arg(name)))
      entries << QStringLiteral("fk %1 -> %2(%3) %4")
                     .arg(r["from"].toString(), r["table"].toString(), r["to"].toString(),
                          r["on_delete"].toString());
    // Origin "u" marks an index made by a UNIQUE constraint, as opposed to a primary key or a
    // CREATE INDEX. Its name ends in a running number, which section() cuts off:
    // sqlite_autoindex_orders_2 gives "unique sqlite_autoindex_orders".
    for (const auto& r : c.select(QStringLiteral("PRAGMA index_list('%1')").arg(name)))
      if (r["origin"].toString() == "u")
        entries << "unique " + r["name"].toString().section('_', 0, -2);
    if (t["sql"].toString().contains("AUTOINCREMENT")) entries << "autoincrement";
    const QString sql = t["sql"].toString();
    // Takes the text from each CHECK up to the first closing parenthesis. For CHECK ("synced" IN
    // (0, 1)) that is everything but the outer parenthesis, which is enough to tell the column and
    // its allowed values.
    for (qsizetype at = sql.indexOf("CHECK"); at >= 0; at = sql.indexOf("CHECK", at + 1))
      entries << sql.mid(at, sql.indexOf(')', at) - at + 1);
    entries.sort();
  }
  return shape;
}

// Rows as the given version stored them.
void seedLegacyRows(db::Connection& c, int version, bool cashierIsSalesman,
                    bool ordersHaveSalesman) {
  // Rows go in parents first, so that a foreign key finds its row if the connection enforces them:
  // the client before the cart, the order before its transaction, the product before the cart
  // line. Keep that order when adding rows.
  auto run = [&](const QString& sql, const QVariantList& params = {}) { c.execute(sql, params); };
  // Names just the columns that must be given, so the statement fits every version; the defaults
  // fill in the rest, such as synced 0 and status 1.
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
  // The type's price of 2.5 differs from the product's own 3.0, so the two can be told apart. From
  // version 13 on the price type also has a status, which takes its default of 0 here.
  if (version >= 4) {
    run("INSERT INTO org_price_types (id, name) VALUES (3, 'Wholesale')");
    run("INSERT INTO product_price_types (id, product_id, price_type_id, price) VALUES "
        "(1, 7, 3, 2.5)");
  }
  // Version 10 has the table but nothing that refers to it; from version 11 on the transaction
  // below is linked to this account.
  if (version >= 10) run("INSERT INTO accounts (id, name, type) VALUES (4, 'Till', 1)");

  if (version == 2) {
    // The column list, the placeholders and the values collected in cashier() must widen together:
    // seven of each without is_salesman, eight with it.
    const QString salesman = cashierIsSalesman ? "is_salesman, " : "";
    const QString cashierSql =
        "INSERT INTO cashiers (external_id, staff_id, user_id, username, first_name, is_admin, " +
        salesman + "password) VALUES (?, ?, ?, ?, ?, ?, " + (cashierIsSalesman ? "?, " : "") + "?)";
    auto cashier = [&](QVariant external, int staff, int user, QString name, bool admin,
                       bool isSalesman, QString pin) {
      QVariantList p{external, staff, user, name, name.toUpper(), admin ? 1 : 0};
      if (cashierIsSalesman) p << (isSalesman ? 1 : 0);
      p << pin;
      run(cashierSql, p);
    };
    // The first argument, 501, is the external_id, and it is what the cashier_id columns below
    // hold, not the row's own id. The other branch stores the same person as staff member 70 with
    // cashier_external_id 501.
    cashier(501, 70, 7, "ann", true, true, "0420");
    cashier(502, 71, 7, "ann", false, false, "1111");        // the same user on a second cashier
    cashier(QVariant(), 72, 8, "bob", false, true, "2222");  // never uploaded: no server id
    run("INSERT INTO carts (id, name, client_id, cashier_id) VALUES (1, 'Buyer 1', 'c1', 501)");
    // %1 and %2 are both filled or both empty, so columns and values stay in step. The salesman 71
    // is a staff_id of the cashiers above, while cashier_id 501 is an external_id. Cart 9 has no
    // row in carts, which the schema allows, as orders.cart_id is no foreign key.
    run(QString("INSERT INTO orders (id, cart_id, cashier_id, %1total_price, "
                "total_price_without_discount, date) VALUES ('o1', 9, 501, %2 6.0, 6.0, "
                "1700000100)")
            .arg(ordersHaveSalesman ? "salesman_id, " : "", ordersHaveSalesman ? "71," : ""));
    // Session s1 belongs to a known cashier, s2 names 999, which no cashier has, and s3 has none
    // at all. From version 3 on, staff_id is NOT NULL and a foreign key, so the other branch
    // stores s1 alone.
    run("INSERT INTO sessions (id, cashier_id, start_session_time) VALUES ('s1', 501, 1700000000), "
        "('s2', 999, 1700000000), ('s3', NULL, 1700000000)");
    run("INSERT INTO client_transactions (id, client_id, order_id, cashier_id, amount, created_at) "
        "VALUES ('t1', 'c1', 'o1', 501, -6.0, 1700000100)");
  } else {
    // The same cart, order, session s1 and transaction as in version 2, but tied to staff member
    // 70 directly instead of through the external id 501. The order gets no salesman.
    run("INSERT INTO users (id, username) VALUES (7, 'ann')");
    run("INSERT INTO staff_members (id, user_id, cashier_external_id, is_admin, password) VALUES "
        "(70, 7, 501, 1, '0420')");
    run("INSERT INTO carts (id, name, client_id, salesman_id) VALUES (1, 'Buyer 1', 'c1', 70)");
    run("INSERT INTO orders (id, cart_id, staff_id, total_price, total_price_without_discount, "
        "date) VALUES ('o1', 9, 70, 6.0, 6.0, 1700000100)");
    run("INSERT INTO sessions (id, staff_id, start_session_time) VALUES ('s1', 70, 1700000000)");
    run("INSERT INTO client_transactions (id, client_id, order_id, staff_id, amount, created_at) "
        "VALUES ('t1', 'c1', 'o1', 70, -6.0, 1700000100)");
    // The column exists from version 11 on; the account with id 4 was added above for every
    // version from 10.
    if (version >= 11) run("UPDATE client_transactions SET account_id = 4");
  }
  // Both forms store the same line, 2.5 of product 7 at a custom price of 900.0. The older table
  // also demands the copied name and price, since both are NOT NULL there.
  if (version < 12) {
    run("INSERT INTO cart_items (id, cart_id, product_id, product_name, product_price, quantity, "
        "custom_price) VALUES (1, 1, 7, 'Green', 3.0, 2.5, 900.0)");
  } else {
    run("INSERT INTO cart_items (id, cart_id, product_id, quantity, custom_price) VALUES "
        "(1, 1, 7, 2.5, 900.0)");
  }
  // The figures agree with order o1: 2.0 at 3.0 makes its total of 6.0, the payment below covers
  // all of it, and cart_id is the 9 that the order has. Neither table has foreign keys, so these
  // links hold only by the values written here.
  run("INSERT INTO orders_products (cart_id, product_id, product_price, product_name, quantity, "
      "order_id, date) VALUES (9, 7, 3.0, 'Green', 2.0, 'o1', 1700000100)");
  run("INSERT INTO order_payment_methods (order_id, payment_method, payment_method_id, amount) "
      "VALUES ('o1', 'Cash', 2, 6.0)");
}

}  // namespace kelvu::test
