#pragma once
// Bulk writes of many rows (a catalogue of 100,000 products is millions of values): multi-row
// statements "prefix (?, ...), (?, ...) suffix", as many rows a statement as the limit on bound
// parameters allows, each value bound as it is rather than through a QVariant.

#include <QString>
#include <functional>

namespace kelvu::db {

class Connection;

// The values of one row, bound in the order of the statement's parameters.
class RowBinder {
 public:
  virtual ~RowBinder() = default;
  virtual RowBinder& null() = 0;
  virtual RowBinder& integer(qint64 value) = 0;
  virtual RowBinder& real(double value) = 0;
  // A null QString is bound as the empty text, as toSql binds it.
  virtual RowBinder& text(const QString& value) = 0;
};

// Writes `rows` rows of `perRow` values: `bindRow(i, row)` binds the values of row i in order.
// Runs inside the caller's transaction; a failure leaves the statements before it written
// unless that rolls back.
void insertRows(Connection& c, const QString& prefix, int perRow, const QString& suffix,
                qsizetype rows, const std::function<void(qsizetype, RowBinder&)>& bindRow);

// Rows of `perRow` values that one statement takes at most: within the lowest limit on bound
// parameters of any SQLite since 3.32.
qsizetype rowsPerStatement(int perRow);

// "prefix (?, ...), ... suffix" with `rows` tuples of `perRow` parameters.
QString multiRowStatement(const QString& prefix, int perRow, qsizetype rows, const QString& suffix);

}  // namespace kelvu::db
