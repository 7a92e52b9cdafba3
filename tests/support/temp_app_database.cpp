#include "support/temp_app_database.h"

#include "infrastructure/datasources/migrations/schema_migrations.h"
#include "support/async.h"

namespace kelvu::test {

AppDatabaseOptions testDatabaseOptions(const QString& documentsDir) {
  AppDatabaseOptions options;
  options.documentsDir = documentsDir;
  options.schema = db::appSchemaHooks({});
  options.keyDerivationRounds = kTestKeyDerivationRounds;
  return options;
}

TempAppDatabase::TempAppDatabase() {
  db = std::make_shared<AppDatabase>(testDatabaseOptions(dir.path()));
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
