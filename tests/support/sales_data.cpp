/*
 * Fills an application database with staff, products, customers, carts and ledger entries for a
 * test, and reads single figures back. The constructor opens the database and sets up the till;
 * the helpers then share that connection, each handing a lambda to run and waiting for its result.
 * A row is therefore written by the time its helper returns.
 */
#include "support/sales_data.h"

#include <stdexcept>

#include "infrastructure/datasources/tables/table_writer.h"
#include "infrastructure/datasources/tables/tables.h"
#include "support/async.h"
#include "support/temp_app_database.h"

namespace kelvu::test {

using db::Connection;

// Without a folder the object makes and owns a temporary one; with a folder passed in, m_dir stays
// null.
SalesData::SalesData(const QString& documentsDir) {
  QString folder = documentsDir;
  if (folder.isEmpty()) {
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) throw std::runtime_error("no temporary folder");
    folder = m_dir->path();
  }
  db = std::make_shared<AppDatabase>(testDatabaseOptions(folder));
  // A till that sells is set up for one.
  ownTill(*db);
}

// The user row goes in first because the staff row names it through user_id. Id 7 gives the
// username user7; without a cashierExternalId an empty QVariant is bound.
void SalesData::addStaff(qint64 id, const QString& firstName,
                         std::optional<qint64> cashierExternalId) {
  await(db->run([&](Connection& c) {
    c.execute("INSERT INTO users (id, username, first_name, last_name) VALUES (?, ?, ?, 'Lee')",
              {id, QStringLiteral("user%1").arg(id), firstName});
    c.execute(
        "INSERT INTO staff_members (id, user_id, cashier_external_id, password)"
        " VALUES (?, ?, ?, '1234')",
        {id, id, cashierExternalId ? QVariant(*cashierExternalId) : QVariant()});
  }));
}

void SalesData::addProduct(qint64 id, double price, double inStock, const QString& name) {
  await(db->run([&](Connection& c) {
    c.execute("INSERT INTO products (id, name, price, in_stock) VALUES (?, ?, ?, ?)",
              {id, name, price, inStock});
  }));
}

QString SalesData::addClient(const QString& firstName) {
  return await(db->run([&](Connection& c) {
    ClientsCompanion client;
    client.firstName = firstName;
    client.lastName = QStringLiteral("Kay");
    const qint64 rowid = db::insert(c, client);
    // The insert returns the rowid, while ledger entries refer to a customer by its text id, so
    // that id is read back from the new row.
    return c.selectOne("SELECT id FROM clients WHERE rowid = ?", {rowid})->value("id").toString();
  }));
}

void SalesData::addLedgerEntry(const QString& clientId, double amount) {
  await(db->run([&](Connection& c) {
    ClientTransactionsCompanion entry;
    entry.clientId = clientId;
    entry.amount = amount;
    db::insert(c, entry);
  }));
}

qint64 SalesData::addCart(const QString& name) {
  return await(db->run([&](Connection& c) {
    c.execute("INSERT INTO carts (name) VALUES (?)", {name});
    // Read in the same run as the insert, before another helper's insert can replace the value.
    return c.lastInsertRowId();
  }));
}

void SalesData::addCartItem(qint64 cartId, qint64 productId, double quantity) {
  await(db->run([&](Connection& c) {
    c.execute("INSERT INTO cart_items (cart_id, product_id, quantity) VALUES (?, ?, ?)",
              {cartId, productId, quantity});
  }));
}

// The product must exist, as its row is used without a check.
double SalesData::stock(qint64 productId) {
  return await(db->run([&](Connection& c) {
    return c.selectOne("SELECT in_stock FROM products WHERE id = ?", {productId})
        ->value("in_stock")
        .toDouble();
  }));
}

// The aggregate gives a row even for a customer without entries, and COALESCE turns its empty sum
// into 0. Entries of -30 and 10 give -20.
double SalesData::balance(const QString& clientId) {
  return await(db->run([&](Connection& c) {
    return c
        .selectOne(
            "SELECT COALESCE(SUM(amount), 0.0) AS b FROM client_transactions"
            " WHERE client_id = ?",
            {clientId})
        ->value("b")
        .toDouble();
  }));
}

std::optional<double> SalesData::cartQuantity(qint64 cartId, qint64 productId) {
  return await(db->run([&](Connection& c) -> std::optional<double> {
    const auto row =
        c.selectOne("SELECT quantity FROM cart_items WHERE cart_id = ? AND product_id = ?",
                    {cartId, productId});
    // Keeps a missing line apart from a line whose quantity is 0.
    if (!row) return std::nullopt;
    return row->value("quantity").toDouble();
  }));
}

// A table name cannot be a bound parameter, so it is written into the statement in quotes.
qint64 SalesData::count(const QString& table) {
  // Only the tests' own table names come here.
  return await(db->run([&](Connection& c) {
    return c.selectOne(QStringLiteral("SELECT count(*) AS n FROM \"%1\"").arg(table))
        ->value("n")
        .toLongLong();
  }));
}

}  // namespace kelvu::test
