#pragma once
// The schemas that older versions of the application left in their database files, written
// out by hand as those versions created them, for upgrade tests.

#include <QMap>
#include <QStringList>

#include "infrastructure/datasources/connection.h"

namespace kelvu::test {

// Statements that create the schema of `version` (2 to 15), indices included, and set
// user_version. Version 2 still has the cashiers table; `cashierIsSalesman` decides whether
// it has the is_salesman column, and `ordersHaveSalesman` whether orders has salesman_id.
QStringList legacySchemaSql(int version, bool cashierIsSalesman = false,
                            bool ordersHaveSalesman = false);

// Rows as a file of `version` held them: a customer, a product with its category, a terminal,
// an organisation with a payment method, a cart with a line, an order with a line, a payment
// and a ledger entry, one shift (version 2 adds two shifts of unknown cashiers), the staff
// member 70 (user 7, PIN "0420", cashier 501) and, from the versions that have them, a price
// type with a price and an account. Version 2 holds the staff in three cashier rows.
void seedLegacyRows(db::Connection& c, int version, bool cashierIsSalesman = false,
                    bool ordersHaveSalesman = false);

// Tables with their columns in any order (an upgraded file has added columns last), their
// foreign keys, unique keys, AUTOINCREMENT and CHECKs; and the indices.
QMap<QString, QStringList> schemaShape(db::Connection& c);

}  // namespace kelvu::test
