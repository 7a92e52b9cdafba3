// Rows and change sets: how they are written, read back, compared and printed.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <functional>

#include "core/logging.h"
#include "infrastructure/datasources/migrations/schema_migrations.h"
#include "infrastructure/datasources/tables/order_records.h"
#include "infrastructure/datasources/tables/table_writer.h"
#include "infrastructure/datasources/tables/tables.h"
#include "support/plain_sqlite_connection.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using db::InsertMode;

namespace {

// Exercises the row and change-set types against a real SQLite schema that is created before each
// test body runs. Most tests write through change sets, or raw SQL where that suits better, then
// read the row back with fromRow and compare it with an expected value. Others work on values
// alone and check text, equality, hashing and JSON. All database work goes through the one
// connection in the fixture, and foreign keys are enforced, so parent rows have to be written
// before the rows that refer to them.
class SchemaTablesTest : public ::testing::Test {
 protected:
  // The LogCapture object is destroyed when SetUp returns, so it covers the schema creation only
  // and not what the test body does.
  void SetUp() override {
    LogCapture quiet;
    db::createSchema(conn);
  }

  // Writes the user before the staff member because staff_members.user_id refers to users. Tests
  // rely on the fixed ids: 7 for the user and 70 for the staff member. The inserts use the default
  // mode, so a second call in the same test would meet keys that are already taken.
  void seedStaff() {
    db::insert(conn, UsersCompanion{.id = 7, .username = "ann"});
    db::insert(conn, StaffMembersCompanion{.id = 70, .userId = 7, .password = "0420"});
  }

  // Gives the first row, or an empty row when the query finds nothing. Further rows are dropped
  // without notice, so a test with several rows in a table must narrow the query itself.
  db::SqlRow one(const QString& sql, const QVariantList& params = {}) {
    const auto rows = conn.select(sql, params);
    return rows.isEmpty() ? db::SqlRow{} : rows.first();
  }

  // Besides running SQL it keeps the statements it was given, which the refused-writes test clears
  // and inspects.
  test::PlainSqliteConnection conn;
};

// Insert returns the key of the new row, whether given or generated. After 10 is deleted the
// highest key left is 1, so a plain SQLite row id would continue with 2. AUTOINCREMENT remembers
// the highest key ever used, hence 11.
TEST_F(SchemaTablesTest, AutoincrementKeysAreGivenOrKeptAndNeverReused) {
  EXPECT_EQ(db::insert(conn, CartsCompanion{.name = "Buyer 1"}), 1);
  EXPECT_EQ(db::insert(conn, CartsCompanion{.id = 10, .name = "Buyer 10"}), 10);
  conn.execute("DELETE FROM carts WHERE id = 10");
  EXPECT_EQ(db::insert(conn, CartsCompanion{.name = "Buyer 2"}), 11);
}

TEST_F(SchemaTablesTest, DeviceTextKeysGetFreshLowerCaseUuids) {
  seedStaff();
  // This client has a given id so that the transactions inserted below have a customer to refer
  // to. The query in the loop leaves it out by that id.
  db::insert(conn, ClientsCompanion{.id = "c1", .firstName = "A", .lastName = "B"});
  // A cart can have only one order, so each order insert takes the next number: 1 on the first
  // call, 2 on the second.
  int nextCart = 0;
  // The third group must start with 4, the version digit, and the fourth with 8, 9, a or b, the
  // variant bits. Upper-case hex digits do not match.
  const QRegularExpression uuidV4(
      "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  // The lambdas only run inside the loop below. They capture by reference, so nextCart keeps
  // counting between calls.
  const QList<std::pair<QString, std::function<void()>>> inserts = {
      {"clients", [&] { db::insert(conn, ClientsCompanion{.firstName = "A", .lastName = "B"}); }},
      {"orders",
       [&] {
         db::insert(conn,
                    OrdersCompanion{
                        .cartId = ++nextCart, .totalPrice = 1.0, .totalPriceWithoutDiscount = 1.0});
       }},
      {"sessions", [&] { db::insert(conn, SessionsCompanion{.staffId = 70}); }},
      {"client_transactions",
       [&] { db::insert(conn, ClientTransactionsCompanion{.clientId = "c1", .amount = 5.0}); }},
  };
  // Shared by all the tables, so an id must differ from those of other tables too and not just
  // from its neighbour.
  QSet<QString> seen;
  for (const auto& [table, insertOne] : inserts) {
    SCOPED_TRACE(table.toStdString());
    insertOne();
    insertOne();
    const auto rows = conn.select("SELECT id FROM " + table + " WHERE id <> 'c1'");
    // Two inserts per table are needed to show that the key is made afresh each time. A wrong
    // count ends the test here.
    ASSERT_EQ(rows.size(), 2);
    for (const auto& r : rows) {
      const QString id = r["id"].toString();
      EXPECT_TRUE(uuidV4.match(id).hasMatch()) << id.toStdString();
      EXPECT_FALSE(seen.contains(id));
      seen.insert(id);
    }
  }
  // The customer's QR code id is made the same way, apart from its id.
  const auto client = Client::fromRow(one("SELECT * FROM clients WHERE id <> 'c1' LIMIT 1"));
  EXPECT_TRUE(uuidV4.match(client.qrCodeId).hasMatch());
  EXPECT_NE(client.qrCodeId, client.id);
}

// Each write must throw InvalidDataException and name the offending table and column, and no
// INSERT or UPDATE may have reached the connection by then.
TEST_F(SchemaTablesTest, InvalidWritesAreRefusedBeforeAnySql) {
  seedStaff();
  // Pairs a write that must fail with the "table.column" text its error message has to contain.
  struct Case {
    const char* name;
    std::function<void()> write;
    QString column;
  };
  // The cases cover two forms of bad input: a required column left out, and a required column that
  // is present but null. The update case shows that the null check is not limited to inserts.
  const QList<Case> cases = {
      {"cart without name", [&] { db::insert(conn, CartsCompanion{}); }, "carts.name"},
      {"payment method without default_method",
       [&] { db::insert(conn, OrgPaymentMethodsCompanion{.orgId = 1, .name = "Cash", .type = 0}); },
       "org_payment_methods.default_method"},
      {"order without total before discount",
       [&] { db::insert(conn, OrdersCompanion{.cartId = 1, .totalPrice = 2.0}); },
       "orders.total_price_without_discount"},
      {"staff member without user",
       [&] { db::insert(conn, StaffMembersCompanion{.id = 71, .password = "9731"}); },
       "staff_members.user_id"},
      {"category with a null date",
       [&] {
         // A default-constructed QDateTime is null, so the date counts as present in the change
         // set but holds no value. Leaving the field out would be a different case.
         db::insert(conn, CategoriesCompanion{.name = "Tea", .status = true, .date = QDateTime()});
       },
       "categories.date"},
      {"update setting a non-null column to null",
       [&] { db::update(conn, CategoriesCompanion{.date = QDateTime()}, "1 = 1"); },
       "categories.date"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the statements of the seeding and of earlier cases, so the check after the try block
    // sees only what this write sent.
    conn.clearStatements();
    try {
      c.write();
      // Records a failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const db::InvalidDataException& e) {
      EXPECT_TRUE(e.message().contains(c.column)) << e.message().toStdString();
      // 9731 is the PIN given in the case of the staff member without a user, so that is the case
      // where this check has something to find.
      EXPECT_FALSE(e.message().contains("9731")) << "a PIN reached an error text";
    }
    // Only statements that begin with INSERT or UPDATE count as a breach; other SQL may have been
    // recorded.
    for (const auto& sql : conn.statements())
      EXPECT_FALSE(sql.startsWith("INSERT") || sql.startsWith("UPDATE")) << sql.toStdString();
  }
}

TEST_F(SchemaTablesTest, ConstantAndClientDefaultsFillWhatAnInsertLeavesOut) {
  // The bounds are taken in whole seconds because stored dates lose their milliseconds. A bound
  // with milliseconds could lie after a createdAt made a moment later in the same second.
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  db::insert(
      conn,
      ClientsCompanion{
          .firstName = "Aziz", .lastName = "Karimov", .phoneNumber = QString("+998"), .gender = 1});
  const qint64 after = QDateTime::currentSecsSinceEpoch();
  const Client client = Client::fromRow(one("SELECT * FROM clients"));
  EXPECT_EQ(client.externalId, 0);
  EXPECT_EQ(client.barcodeId, "");
  EXPECT_EQ(client.status, 1);
  EXPECT_FALSE(client.synced);
  EXPECT_FALSE(client.isDeleted);
  EXPECT_EQ(client.avatar, std::nullopt);
  // Both dates were left out of the insert, so both are filled by defaults and must show the same
  // time.
  EXPECT_EQ(client.createdAt, client.updatedAt);
  EXPECT_GE(client.createdAt.toSecsSinceEpoch(), before);
  EXPECT_LE(client.createdAt.toSecsSinceEpoch(), after);

  // Products are written by hand-written SQL only.
  conn.execute("INSERT INTO products (id, name, price) VALUES (?, ?, ?)", {5, "Tea", 12.5});
  // Compares the whole row, so a changed default in any products column fails here. Only id, name
  // and price were given.
  EXPECT_EQ(Product::fromRow(one("SELECT * FROM products")), (Product{.id = 5,
                                                                      .name = "Tea",
                                                                      .description = "",
                                                                      .categoryId = std::nullopt,
                                                                      .image = std::nullopt,
                                                                      .price = 12.5,
                                                                      .status = true,
                                                                      .inStock = 0.0,
                                                                      .barCode = "",
                                                                      .isPinned = false,
                                                                      .measurement = 0}));

  db::insert(conn, TerminalsCompanion{.id = 3, .name = "Main", .themeMode = "light"});
  const Terminal terminal = Terminal::fromRow(one("SELECT * FROM terminals"));
  EXPECT_EQ(terminal.categoryLayoutType, "category_list_horizontal");
  EXPECT_EQ(terminal.productLayoutType, "product_grid_small");

  db::insert(conn, UsersCompanion{.id = 1, .username = "u"});
  // An empty password is a present value and passes the required-field check, unlike a missing
  // one.
  db::insert(conn, StaffMembersCompanion{.id = 2, .userId = 1, .password = ""});
  const StaffMember staff = StaffMember::fromRow(one("SELECT * FROM staff_members"));
  EXPECT_FALSE(staff.isAdmin);
  EXPECT_FALSE(staff.isSalesman);
  const User user = User::fromRow(one("SELECT * FROM users"));
  EXPECT_EQ(user, (User{.id = 1, .username = "u", .firstName = "", .lastName = ""}));
}

TEST_F(SchemaTablesTest, BooleanColumnsRefuseAnythingButZeroAndOne) {
  // The rows written here matter: SQLite checks a column constraint per updated row, so an UPDATE
  // on an empty table would succeed even with the value 2.
  seedStaff();
  db::insert(conn, OrganizationsCompanion{.id = 1, .name = "Shop", .status = 1});
  db::insert(conn, OrgPaymentMethodsCompanion{
                       .orgId = 1, .name = "Cash", .type = 0, .defaultMethod = true});
  db::insert(conn, OrdersCompanion{
                       .id = "o", .cartId = 1, .totalPrice = 1, .totalPriceWithoutDiscount = 1});
  db::insert(conn, SessionsCompanion{.id = "s", .staffId = 70});
  const QStringList targets = {"orders.is_refunded",       "orders.invalidated",
                               "orders.is_hidden",         "staff_members.is_admin",
                               "sessions.synced",          "org_payment_methods.default_method",
                               "organizations.multi_buyer"};
  for (const auto& target : targets) {
    const auto parts = target.split('.');
    SCOPED_TRACE(target.toStdString());
    EXPECT_THROW(conn.execute("UPDATE " + parts[0] + " SET " + parts[1] + " = 2"),
                 LocalFailureException);
    // The same statement with 1 must pass, which shows that the value 2 caused the refusal and not
    // the table or column name.
    EXPECT_NO_THROW(conn.execute("UPDATE " + parts[0] + " SET " + parts[1] + " = 1"));
  }
}

TEST_F(SchemaTablesTest, DateTimesKeepWholeSecondsAsLocalTime) {
  seedStaff();
  // The 850 milliseconds are there to tell cutting from rounding: 9:15:42.850 has to come back as
  // 9:15:42, not 9:15:43.
  const QDateTime start(QDate(2024, 3, 5), QTime(9, 15, 42, 850));
  db::insert(conn, SessionsCompanion{.id = "s1", .staffId = 70, .startSessionTime = start});
  const Session session = Session::fromRow(one("SELECT * FROM sessions"));
  ASSERT_TRUE(session.startSessionTime);
  EXPECT_EQ(session.startSessionTime->time(), QTime(9, 15, 42));
  EXPECT_EQ(session.startSessionTime->timeSpec(), Qt::LocalTime);
  // Reads the raw column: the database holds a plain count of seconds since the epoch, and fromRow
  // turns it into local time.
  EXPECT_EQ(one("SELECT start_session_time AS t FROM sessions")["t"].toLongLong(),
            start.toSecsSinceEpoch());
  EXPECT_EQ(session.endSessionTime, std::nullopt);
}

TEST_F(SchemaTablesTest, UpdateWritesOnlyThePresentFields) {
  // product_list is not the default layout, so an update that reset absent fields to their
  // defaults would be noticed below.
  db::insert(
      conn,
      TerminalsCompanion{
          .id = 1, .name = "Main", .themeMode = "light", .productLayoutType = "product_list"});
  db::insert(conn, TerminalsCompanion{.id = 2, .name = "Back", .themeMode = "light"});
  // The result is the number of rows changed. The second terminal stays light, which shows that
  // the condition limits the update.
  EXPECT_EQ(db::update(conn, TerminalsCompanion{.themeMode = "dark"}, "\"id\" = ?", {1}), 1);
  EXPECT_EQ(Terminal::fromRow(one("SELECT * FROM terminals WHERE id = 1")),
            (Terminal{.id = 1,
                      .name = "Main",
                      .themeMode = "dark",
                      .categoryLayoutType = "category_list_horizontal",
                      .productLayoutType = "product_list"}));
  EXPECT_EQ(one("SELECT theme_mode FROM terminals WHERE id = 2")["theme_mode"], "light");
  // An update that matches no row is not an error; it returns 0.
  EXPECT_EQ(db::update(conn, TerminalsCompanion{.themeMode = "dark"}, "\"id\" = ?", {99}), 0);
}

TEST_F(SchemaTablesTest, RowWritesTreatNullFieldsByTheirForm) {
  // Both images are set, so that each kind of write below can show whether it keeps or clears
  // them.
  const LOrganization stored{.id = 1,
                             .name = "Shop",
                             .status = 1,
                             .mainLogo = "top.png",
                             .bottomImage = "bottom.png",
                             .appSyncInterval = 3};
  db::insertRow(conn, stored);
  const auto read = [&] { return LOrganization::fromRow(one("SELECT * FROM organizations")); };
  EXPECT_EQ(read(), stored);

  // An upsert of a row leaves a null field out, so the stored image stays.
  db::insertRow(conn, stored.withMainLogo(std::nullopt).withAppSyncInterval(5),
                InsertMode::InsertOrUpdate);
  // The interval went from 3 to 5, so the update did take place, while mainLogo is still top.png
  // although the row passed in had null there.
  EXPECT_EQ(read(), stored.withAppSyncInterval(5));

  // A replace writes every column, nulls included.
  EXPECT_TRUE(db::replace(conn, stored.withMainLogo(std::nullopt)));
  // The interval is 3 again because the replacement was built from stored, not from the upserted
  // row.
  EXPECT_EQ(read(), stored.withMainLogo(std::nullopt));
  // Replace reports false when no row has the given id.
  EXPECT_FALSE(db::replace(conn, LOrganization{.id = 9, .name = "None", .status = 0}));

  // Insert-or-replace swaps the whole row: columns left out go back to their defaults.
  db::insert(conn, OrganizationsCompanion{.id = 1, .name = "New", .status = 0},
             InsertMode::InsertOrReplace);
  // bottomImage was bottom.png until now and is null afterwards, which is what separates this mode
  // from an upsert. The interval of 3 comes from the column default.
  EXPECT_EQ(read(), (LOrganization{.id = 1, .name = "New", .status = 0, .appSyncInterval = 3}));
  // With no mode given, a key that is already taken is an error and the stored row is not
  // replaced.
  EXPECT_THROW(db::insert(conn, OrganizationsCompanion{.id = 1, .name = "Dup", .status = 0}),
               LocalFailureException);
}

TEST_F(SchemaTablesTest, BatchedInsertOrReplaceWritesEveryStatementOrNone) {
  db::insert(conn, OrganizationsCompanion{.id = 1, .name = "Shop", .status = 1});
  // Builds a statement without running it; batch runs the collected statements.
  const auto method = [](qint64 id, qint64 org, const char* name) {
    return db::insertStatement(
        OrgPaymentMethodsCompanion{
            .id = id, .orgId = org, .name = name, .type = 0, .defaultMethod = false},
        InsertMode::InsertOrReplace);
  };
  // Statements run in the order given. The third has the same id as the first and replaces it, so
  // three statements leave two rows: 1 is Cash desk and 2 is Card.
  conn.batch({method(1, 1, "Cash"), method(2, 1, "Card"), method(1, 1, "Cash desk")});
  EXPECT_EQ(conn.select("SELECT name FROM org_payment_methods ORDER BY id"),
            (QList<db::SqlRow>{{{"name", "Cash desk"}}, {{"name", "Card"}}}));
  // The second refers to an organisation that is not stored: nothing of the batch is written.
  EXPECT_THROW(conn.batch({method(3, 1, "Debt card"), method(4, 9, "Lost")}),
               LocalFailureException);
  // Method 3 was valid by itself, but it was undone along with the failing 4, so the count stays
  // at 2.
  EXPECT_EQ(conn.select("SELECT id FROM org_payment_methods").size(), 2);
}

TEST_F(SchemaTablesTest, TextFormsNameEveryFieldButThePin) {
  const Terminal terminal{.id = 1,
                          .name = "Main",
                          .themeMode = "light",
                          .categoryLayoutType = "category_list_horizontal",
                          .productLayoutType = "product_grid_small"};
  EXPECT_EQ(terminal.toString(),
            "Terminal(id: 1, name: Main, themeMode: light, categoryLayoutType: "
            "category_list_horizontal, productLayoutType: product_grid_small)");

  const StaffMember staff{.id = 4,
                          .userId = 2,
                          .cashierExternalId = 31,
                          .isAdmin = true,
                          .password = "0387",
                          .qrcodeId = std::nullopt};
  // The password is missing altogether, not masked, while an empty optional such as qrcodeId is
  // printed as null. isSalesman was not set and shows its default.
  EXPECT_EQ(staff.toString(),
            "StaffMember(id: 4, userId: 2, cashierExternalId: 31, isAdmin: true, "
            "isSalesman: false, qrcodeId: null)");
  // In a change set a field is either present, printed as Value(...), or absent. The password was
  // set here, yet the text does not mention even its presence.
  const StaffMembersCompanion changes{.id = 4, .password = "0387"};
  EXPECT_EQ(changes.toString(),
            "StaffMembersCompanion(id: Value(4), userId: Value.absent(), cashierExternalId: "
            "Value.absent(), isAdmin: Value.absent(), isSalesman: Value.absent(), qrcodeId: "
            "Value.absent())");
  // The JSON form feeds the cashier-list export and keeps it.
  EXPECT_EQ(staff.toJson()["password"].toString(), "0387");

  // Assigning std::nullopt makes changeAmount present with a null value, which prints as
  // Value(null). A field that is not mentioned stays absent, and an update would leave its column
  // alone.
  const OrdersCompanion order{.changeAmount = std::nullopt, .isHidden = true};
  EXPECT_TRUE(
      order.toString().endsWith("changeAmount: Value(null), date: Value.absent(), "
                                "isRefunded: Value.absent(), refundDateTime: "
                                "Value.absent(), invalidated: Value.absent(), isHidden: "
                                "Value(true), refusalReason: Value.absent(), unconfirmedUploads: "
                                "Value.absent(), organizationId: Value.absent(), posTerminalId: "
                                "Value.absent(), rowid: Value.absent())"))
      << order.toString().toStdString();
}

TEST_F(SchemaTablesTest, RowsAreEqualAndHashAlikeFieldByField) {
  const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000);
  const Order a{
      .id = "o1", .cartId = 3, .totalPrice = 10.5, .totalPriceWithoutDiscount = 12.0, .date = when};
  Order b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(qHash(a), qHash(b));
  // The same instant in another time representation is the same date.
  b.date = when.toUTC();
  // Dates are compared by instant, so local time and UTC forms of second 1700000000 are equal.
  EXPECT_EQ(a, b);
  Order c = a;
  c.externalId = 0;  // absent and zero differ
  EXPECT_NE(a, c);
  Order d = a;
  d.totalPrice = 10.50001;
  EXPECT_NE(a, d);
  // Hashes of unequal values may collide in general; for these two fixed values they must differ,
  // which shows that the price takes part in the hash.
  EXPECT_NE(qHash(a), qHash(d));
  // The lists match although a and b hold their dates in different forms, so nested orders are
  // compared by the same rule.
  EXPECT_EQ((OrderHistoryEntity{2, {a, d}}), (OrderHistoryEntity{2, {b, d}}));
  // The same two orders in another sequence make a different page.
  EXPECT_NE((OrderHistoryEntity{2, {a, d}}), (OrderHistoryEntity{2, {d, a}}));
  const OrderHistoryEntity page{1, {a}};
  EXPECT_TRUE(page.toString().startsWith(
      "OrderHistoryEntity(count: 1, orders: [Order(id: o1, externalId: null, cartId: 3"));
  EXPECT_EQ((OrdersCompanion{.id = "o1"}), (OrdersCompanion{.id = "o1"}));
  // An absent rowid and a present one make change sets unequal, even when all the other fields
  // agree.
  EXPECT_NE((OrdersCompanion{.id = "o1"}), (OrdersCompanion{.id = "o1", .rowid = 1}));
}

TEST_F(SchemaTablesTest, JsonUsesFieldNamesAndMillisecondDates) {
  const Order order{.id = "o1",
                    .cartId = 3,
                    .clientId = std::nullopt,
                    .staffId = 70,
                    .totalPrice = 10.5,
                    .totalPriceWithoutDiscount = 12.0,
                    .date = QDateTime::fromSecsSinceEpoch(1700000000),
                    .isHidden = true};
  const QJsonObject json = order.toJson();
  // The count equals the number of names listed below, so together the two checks allow neither a
  // missing key nor an extra one.
  EXPECT_EQ(json.keys().size(), 18);
  for (const char* key : {"id", "externalId", "cartId", "clientId", "salesmanId", "staffId",
                          "totalPrice", "totalPriceWithoutDiscount", "changeAmount", "date",
                          "isRefunded", "refundDateTime", "invalidated", "isHidden",
                          "refusalReason", "unconfirmedUploads", "organizationId",
                          "posTerminalId"})
    EXPECT_TRUE(json.contains(key)) << key;
  // JSON carries milliseconds while the database column holds seconds: 1700000000 becomes
  // 1700000000000.
  EXPECT_EQ(json["date"].toInteger(), 1700000000000);
  // The key is present with a JSON null. A missing key would give an undefined value, for which
  // isNull is false.
  EXPECT_TRUE(json["clientId"].isNull());
  EXPECT_EQ(json["staffId"].toInteger(), 70);
  EXPECT_EQ(json["isHidden"].toBool(), true);
}

TEST_F(SchemaTablesTest, JoinedRowsAreReadByPrefixAndNullsAreChecked) {
  seedStaff();
  db::insert(conn, CartsCompanion{.id = 1, .name = "Buyer 1", .salesmanId = 70});
  // Both tables have an id column, so the cart columns get names with a "c." prefix. In the
  // resulting row "c.id" is 1 and "id" is 70, and neither overwrites the other.
  const auto row =
      one("SELECT c.id AS \"c.id\", c.name AS \"c.name\", c.client_id AS \"c.client_id\", "
          "c.salesman_id AS \"c.salesman_id\", s.* FROM carts c JOIN staff_members s ON s.id = "
          "c.salesman_id");
  // With the prefix "c" the reader looks up "c.name" instead of "name"; without a prefix, the next
  // check reads the staff columns from the same row.
  EXPECT_EQ(Cart::fromRow(row, "c"), (Cart{.id = 1, .name = "Buyer 1", .salesmanId = 70}));
  EXPECT_EQ(StaffMember::fromRow(row).password, "0420");

  EXPECT_EQ(db::selectRows<Cart>(conn, "SELECT * FROM carts WHERE id > ?", {0}),
            QList<Cart>{Cart::fromRow(row, "c")});

  // The cart name may not be null, so reading must throw and not fall back to an empty string.
  db::SqlRow broken = row;
  broken["c.name"] = QVariant();
  EXPECT_THROW(Cart::fromRow(broken, "c"), LocalFailureException);
}

// Builds one linked set of rows, then deletes parents one by one and checks whether their children
// vanish or merely lose the reference. The order of the deletes matters: the client goes last
// because that also removes the ledger row the earlier steps inspect.
TEST_F(SchemaTablesTest, ForeignKeysAreEnforcedWithTheirActions) {
  seedStaff();
  db::insert(conn, OrganizationsCompanion{.id = 1, .name = "Shop", .status = 1});
  db::insert(conn, OrgPaymentMethodsCompanion{
                       .orgId = 1, .name = "Cash", .type = 0, .defaultMethod = true});
  db::insert(conn, CategoriesCompanion{.id = 5, .name = "Tea", .status = true});
  conn.execute("INSERT INTO products (id, name, price, category_id) VALUES (7, 'Green', 3.0, 5)");
  db::insert(conn, OrgPriceTypesCompanion{.id = 3, .name = "Wholesale"});
  conn.execute(
      "INSERT INTO product_price_types (id, product_id, price_type_id, price) VALUES "
      "(1, 7, 3, 2.5)");
  db::insert(conn, ClientsCompanion{.id = "c1", .firstName = "A", .lastName = "B"});
  db::insert(conn, CartsCompanion{.id = 1, .name = "Buyer 1", .clientId = QString("c1")});
  db::insert(conn, CartItemsCompanion{.cartId = 1, .productId = 7, .quantity = 2.0});
  // No cart 9 is stored, and the order is accepted all the same: an order's cart number is not
  // tied to the carts table.
  db::insert(
      conn,
      OrdersCompanion{
          .id = "o1", .cartId = 9, .staffId = 70, .totalPrice = 6, .totalPriceWithoutDiscount = 6});
  db::insert(conn, OrdersProductsCompanion{.cartId = 9,
                                           .productId = 7,
                                           .productPrice = 3.0,
                                           .productName = "Green",
                                           .quantity = 2.0,
                                           .orderId = "o1"});
  db::insert(conn, AccountsCompanion{.id = 4, .name = "Till", .type = 1});
  db::insert(conn, ClientTransactionsCompanion{.id = "t1",
                                               .clientId = "c1",
                                               .orderId = QString("o1"),
                                               .staffId = 70,
                                               .accountId = 4,
                                               .amount = -6.0});
  db::insert(conn, SessionsCompanion{.id = "s1", .staffId = 70});

  // Price type 3 exists but product 99 does not, so the product reference alone causes the
  // refusal.
  EXPECT_THROW(conn.execute("INSERT INTO product_price_types (id, product_id, price_type_id) "
                            "VALUES (2, 99, 3)"),
               LocalFailureException);
  // Meant for queries that return one row with a single column, whose value it takes as the count.
  const auto count = [&](const QString& sql) { return one(sql).first().toInt(); };
  EXPECT_EQ(count("SELECT COUNT(*) FROM product_price_types"), 1);

  conn.execute("DELETE FROM categories WHERE id = 5");
  // Deleting a category keeps its products and sets their category to null.
  EXPECT_TRUE(db::isSqlNull(one("SELECT category_id FROM products")["category_id"]));
  conn.execute("DELETE FROM orders WHERE id = 'o1'");
  conn.execute("DELETE FROM accounts WHERE id = 4");
  // The ledger entry outlives its order and its account: both references become null and the
  // amount stays as it was.
  const auto ledger = ClientTransaction::fromRow(one("SELECT * FROM client_transactions"));
  EXPECT_EQ(ledger.orderId, std::nullopt);
  EXPECT_EQ(ledger.accountId, std::nullopt);
  EXPECT_EQ(ledger.amount, -6.0);
  conn.execute("DELETE FROM products WHERE id = 7");
  EXPECT_EQ(count("SELECT COUNT(*) FROM product_price_types"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM cart_items"), 0);
  // The order line is still there although both its order and its product have been deleted. It
  // holds its own copy of the product name and price.
  EXPECT_EQ(count("SELECT COUNT(*) FROM orders_products"), 1);
  conn.execute("DELETE FROM organizations WHERE id = 1");
  EXPECT_EQ(count("SELECT COUNT(*) FROM org_payment_methods"), 0);
  // The delete passes through two levels: user 7 takes staff member 70 along, and that in turn
  // removes session s1. The ledger entry remains, with its staff reference set to null.
  conn.execute("DELETE FROM users WHERE id = 7");
  EXPECT_EQ(count("SELECT COUNT(*) FROM staff_members"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM sessions"), 0);
  EXPECT_TRUE(db::isSqlNull(one("SELECT staff_id FROM client_transactions")["staff_id"]));
  // The two references to a client act differently: the cart stays without a client, while the
  // client's ledger entries are deleted.
  conn.execute("DELETE FROM clients WHERE id = 'c1'");
  EXPECT_TRUE(db::isSqlNull(one("SELECT client_id FROM carts")["client_id"]));
  EXPECT_EQ(count("SELECT COUNT(*) FROM client_transactions"), 0);
}

TEST_F(SchemaTablesTest, UniqueKeysRefuseASecondOrderOrLineForTheSameCart) {
  // The second order has another id, so only the shared cart number 4 can make it fail.
  db::insert(conn, OrdersCompanion{
                       .id = "o1", .cartId = 4, .totalPrice = 1, .totalPriceWithoutDiscount = 1});
  EXPECT_THROW(
      db::insert(conn,
                 OrdersCompanion{
                     .id = "o2", .cartId = 4, .totalPrice = 1, .totalPriceWithoutDiscount = 1}),
      LocalFailureException);
  // The cart and the product must exist first, because cart items refer to both. The first insert
  // then succeeds, so the identical second one can fail only for repeating the cart and product
  // pair.
  db::insert(conn, CartsCompanion{.id = 1, .name = "Buyer 1"});
  conn.execute("INSERT INTO products (id, name, price) VALUES (7, 'Green', 3.0)");
  db::insert(conn, CartItemsCompanion{.cartId = 1, .productId = 7, .quantity = 1.0});
  EXPECT_THROW(db::insert(conn, CartItemsCompanion{.cartId = 1, .productId = 7, .quantity = 1.0}),
               LocalFailureException);
}

}  // namespace
