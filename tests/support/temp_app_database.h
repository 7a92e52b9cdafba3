#pragma once
// A real encrypted application database with the whole schema in a temporary folder, for tests
// of data-access objects and repositories, with small helpers to seed and read rows.

#include <QTemporaryDir>
#include <memory>

#include "infrastructure/datasources/app_database.h"

namespace kelvu::test {

struct TempAppDatabase {
  TempAppDatabase();
  // Runs one statement and waits for it.
  void exec(const QString& sql, const QVariantList& params = {});
  QList<db::SqlRow> rows(const QString& sql, const QVariantList& params = {});
  // The first column of the first row.
  QVariant scalar(const QString& sql, const QVariantList& params = {});

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db;
};

}  // namespace kelvu::test
