#include "support/temp_app_database.h"

#include "infrastructure/datasources/migrations/schema_migrations.h"
#include "support/async.h"

namespace kelvu::test {

TempAppDatabase::TempAppDatabase() {
  AppDatabaseOptions options;
  options.documentsDir = dir.path();
  options.schema = db::appSchemaHooks({});
  db = std::make_shared<AppDatabase>(std::move(options));
  await(db->waitForMigration());
}

void TempAppDatabase::exec(const QString& sql, const QVariantList& params) {
  await(db->run([&](db::Connection& c) { c.execute(sql, params); }));
}

QList<db::SqlRow> TempAppDatabase::rows(const QString& sql, const QVariantList& params) {
  return await(db->run([&](db::Connection& c) { return c.select(sql, params); }));
}

QVariant TempAppDatabase::scalar(const QString& sql, const QVariantList& params) {
  const auto all = rows(sql, params);
  if (all.isEmpty() || all.first().isEmpty()) return {};
  return all.first().first();
}

}  // namespace kelvu::test
