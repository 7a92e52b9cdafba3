/*
 * Runs schema changes as SQL on a borrowed Connection, taking each table's wanted shape from its
 * TableInfo and the shape in the file from SQLite itself. Simple changes are a single statement; a
 * rebuild compares both shapes, copies the rows into a temporary table and renames that into
 * place. Column lists read from the file drive the rebuild and also let callers find out what a
 * file already has.
 */
#include "infrastructure/datasources/migrations/migrator.h"

#include "core/logging.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu::db {

void Migrator::createTable(const TableInfo& table) { m_db.execute(table.createSql()); }

void Migrator::createIndex(const IndexInfo& index) { m_db.execute(index.createSql); }

void Migrator::createAll() {
  // SQLite refuses an index or trigger on a table that does not exist, so the tables come first.
  // Triggers are held as IndexInfo too, and createIndex just runs their SQL.
  for (const TableInfo* table : schema::allTables()) createTable(*table);
  for (const IndexInfo* index : schema::allIndices()) createIndex(*index);
  for (const IndexInfo* trigger : schema::allTriggers()) createIndex(*trigger);
}

void Migrator::addColumn(const TableInfo& table, const QString& column) {
  const ColumnInfo* info = table.column(column);
  // The column must be in the current definition, which supplies its type and constraints. Whether
  // the stored table already has it is not checked here: SQLite then fails with a duplicate
  // column, so callers look first.
  if (!info)
    throw LocalFailureException(QStringLiteral("No column %1 in %2").arg(column, table.name));
  m_db.execute(QStringLiteral("ALTER TABLE ") + quoteIdentifier(table.name) +
               QStringLiteral(" ADD COLUMN ") + info->definitionSql() + QLatin1Char(';'));
}

bool Migrator::pragmaFlag(const QString& name) {
  const auto rows = m_db.select(QStringLiteral("PRAGMA ") + name);
  return !rows.isEmpty() && !rows.first().isEmpty() && rows.first().first().toLongLong() != 0;
}

// Call this outside a transaction, or switching foreign keys off has no effect. With them on, DROP
// TABLE first deletes the rows implicitly, which can set off cascades in the tables that refer to
// this one.
void Migrator::rebuildTable(const TableInfo& table, const QHash<QString, QString>& expressions) {
  const bool foreignKeys = pragmaFlag(QStringLiteral("foreign_keys"));
  const bool legacyAlter = pragmaFlag(QStringLiteral("legacy_alter_table"));
  // Outside the transaction: SQLite ignores this pragma inside one.
  if (foreignKeys) m_db.execute(QStringLiteral("PRAGMA foreign_keys = OFF;"));
  const QString tempName = QStringLiteral("tmp_for_copy_") + table.name;
  try {
    m_db.transaction([&] {
      QStringList recreate;
      // Read before the drop, because DROP TABLE takes the table's indices and triggers with it.
      const auto objects = m_db.select(
          QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ?;"),
          {table.name});
      for (const auto& object : objects) {
        const QVariant sql = object.value(QStringLiteral("sql"));
        if (object.value(QStringLiteral("type")).toString() == QLatin1String("table")) continue;
        // Indices that SQLite makes itself for UNIQUE or PRIMARY KEY have no SQL; the new table's
        // constraints bring them back.
        if (isSqlNull(sql)) continue;
        recreate << sql.toString();
      }

      const QStringList stored = storedColumns(table.name);
      m_db.execute(table.createSql(tempName));
      QStringList targets;
      QStringList sources;
      for (const auto& column : table.columns) {
        targets << quoteIdentifier(column.name);
        // An expression wins even when the stored table has a column of that name. Stored columns
        // absent from the definition are never selected, so a rebuild is also how a column is
        // removed.
        if (expressions.contains(column.name)) {
          sources << expressions.value(column.name);
        } else if (stored.contains(column.name)) {
          sources << quoteIdentifier(column.name);
        } else if (column.nullable) {
          // Without this a column added in a later version makes every older file fail here.
          sources << QStringLiteral("NULL");
        } else if (column.hasSqlDefault()) {
          sources << column.sqlDefault;
        } else {
          // Fails in SQLite with "no such column", which rolls the rebuild back.
          sources << quoteIdentifier(column.name);
        }
      }
      m_db.execute(QStringLiteral("INSERT INTO ") + quoteIdentifier(tempName) +
                   QStringLiteral(" (") + targets.join(QStringLiteral(", ")) +
                   QStringLiteral(") SELECT ") + sources.join(QStringLiteral(", ")) +
                   QStringLiteral(" FROM ") + quoteIdentifier(table.name) + QLatin1Char(';'));
      m_db.execute(QStringLiteral("DROP TABLE ") + quoteIdentifier(table.name));
      // Legacy renaming leaves the references of other tables naming the table as they are.
      if (!legacyAlter) m_db.execute(QStringLiteral("pragma legacy_alter_table = 1;"));
      m_db.execute(QStringLiteral("ALTER TABLE ") + quoteIdentifier(tempName) +
                   QStringLiteral(" RENAME TO ") + quoteIdentifier(table.name));
      if (!legacyAlter) m_db.execute(QStringLiteral("pragma legacy_alter_table = 0;"));
      for (const auto& sql : recreate) m_db.execute(sql);
    });
  } catch (...) {
    // Leave the connection as it was found, whatever failed.
    try {
      if (!legacyAlter) m_db.execute(QStringLiteral("pragma legacy_alter_table = 0;"));
      if (foreignKeys) m_db.execute(QStringLiteral("PRAGMA foreign_keys = ON;"));
    } catch (...) {
    }
    throw;
  }
  if (foreignKeys) m_db.execute(QStringLiteral("PRAGMA foreign_keys = ON;"));
}

// Gives an empty list for a table that does not exist, which callers use as an existence test. The
// name goes in as a quoted literal with its quotes doubled: a'b becomes 'a''b'.
QStringList Migrator::storedColumns(const QString& table) {
  QString literal = table;
  literal.replace(QLatin1Char('\''), QLatin1String("''"));
  const auto rows =
      m_db.select(QStringLiteral("PRAGMA table_info('") + literal + QStringLiteral("')"));
  QStringList names;
  for (const auto& row : rows) names << row.value(QStringLiteral("name")).toString();
  return names;
}

QStringList Migrator::tableColumns(const QString& table) {
  const QStringList names = storedColumns(table);
  devLog(QStringLiteral("  columns of ") + table + QStringLiteral(": {") +
         names.join(QStringLiteral(", ")) + QLatin1Char('}'));
  return names;
}

}  // namespace kelvu::db
