/*
 * Packs many rows into few multi-row statements. A SqliteConnection takes over the whole job; for
 * any other connection each chunk's values are gathered in one flat list and executed with a text
 * built for that chunk's row count. On that path zero rows execute nothing.
 */
#include "infrastructure/datasources/bulk_rows.h"

#include <QVariantList>
#include <algorithm>

#include "infrastructure/datasources/sqlite_connection.h"

namespace kelvu::db {

qsizetype rowsPerStatement(int perRow) {
  // Seven values a row give 32766 / 7 = 4680 rows; up to six, the 5000 cap decides.
  return std::min<qsizetype>(5000, 32766 / std::max(1, perRow));
}

QString multiRowStatement(const QString& prefix, int perRow, qsizetype rows,
                          const QString& suffix) {
  QString tuple = QStringLiteral("(?");
  for (int i = 1; i < perRow; ++i) tuple += QStringLiteral(", ?");
  tuple += QLatin1Char(')');
  QString sql = prefix;
  // The 2 covers each ", " and the 1 the space before the suffix, so appending doesn't reallocate.
  sql.reserve(prefix.size() + rows * (tuple.size() + 2) + suffix.size() + 1);
  for (qsizetype i = 0; i < rows; ++i) {
    if (i) sql += QStringLiteral(", ");
    sql += tuple;
  }
  return sql + QLatin1Char(' ') + suffix;
}

void insertRows(Connection& c, const QString& prefix, int perRow, const QString& suffix,
                qsizetype rows, const std::function<void(qsizetype, RowBinder&)>& bindRow) {
  if (auto* direct = dynamic_cast<SqliteConnection*>(&c)) {
    direct->insertRows(prefix, perRow, suffix, rows, bindRow);
    return;
  }
  // Any other connection (a test's) takes the values as QVariants.
  struct Collect final : RowBinder {
    QVariantList values;
    // The comma operator discards the list and returns the binder for chaining.
    RowBinder& null() override { return values << QVariant(), *this; }
    RowBinder& integer(qint64 v) override { return values << QVariant::fromValue(v), *this; }
    RowBinder& real(double v) override { return values << QVariant(v), *this; }
    RowBinder& text(const QString& v) override {
      return values << QVariant(v.isNull() ? QStringLiteral("") : v), *this;
    }
  } row;
  const qsizetype most = rowsPerStatement(perRow);
  for (qsizetype from = 0; from < rows; from += most) {
    // 12000 rows of three values go as 5000, 5000 and 2000.
    const qsizetype n = std::min(most, rows - from);
    // Values left from the previous chunk would shift this one's parameters.
    row.values.clear();
    for (qsizetype i = from; i < from + n; ++i) bindRow(i, row);
    c.execute(multiRowStatement(prefix, perRow, n, suffix), row.values);
  }
}

}  // namespace kelvu::db
