#pragma once
// The schemas that older versions of the application left in their database files, written
// out by hand as those versions created them, for upgrade tests.

#include <QStringList>

namespace kelvu::test {

// Statements that create the schema of `version` (2 to 12), indices included, and set
// user_version. Version 2 still has the cashiers table; `cashierIsSalesman` decides whether
// it has the is_salesman column, and `ordersHaveSalesman` whether orders has salesman_id.
QStringList legacySchemaSql(int version, bool cashierIsSalesman = false,
                            bool ordersHaveSalesman = false);

}  // namespace kelvu::test
