#pragma once
// Schema changes on an open connection: creating tables and indices, adding a column, and
// rebuilding a table under its current definition (for the changes ALTER TABLE cannot make).

#include <QHash>
#include <QString>
#include <QStringList>

#include "infrastructure/datasources/connection.h"
#include "infrastructure/datasources/tables/table_support.h"

namespace kelvu::db {

class Migrator {
 public:
  explicit Migrator(Connection& db) : m_db(db) {}

  void createTable(const TableInfo& table);
  // An index or a trigger.
  void createIndex(const IndexInfo& index);
  // Every table, then every index, then every trigger, in creation order.
  void createAll();
  void addColumn(const TableInfo& table, const QString& column);

  // Rebuilds `table` under its current definition, copying the rows of the stored table.
  // A column is filled from `expressions` when it has one there, else from the stored column
  // of the same name; a nullable or defaulted column the stored table lacks gets NULL or its
  // default. Foreign keys are off during the copy; triggers, views and indices of the table
  // are recreated afterwards.
  void rebuildTable(const TableInfo& table, const QHash<QString, QString>& expressions = {});

  // The column names of a stored table in column order (empty when it does not exist); logged.
  QStringList tableColumns(const QString& table);

 private:
  bool pragmaFlag(const QString& name);
  QStringList storedColumns(const QString& table);

  Connection& m_db;
};

}  // namespace kelvu::db
