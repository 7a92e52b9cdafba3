/*
 * Opens a real application database in a temporary folder and runs single statements on it for
 * tests. The constructor waits for the migration, so the tables are there before the first helper
 * runs, and each helper blocks until its statement is done.
 */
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

// The row's id is fixed at 1, so a second call replaces the till instead of adding another.
void ownTill(AppDatabase& db, const TillOwner& till) {
  await(db.run([&](db::Connection& c) {
    c.execute(
        "INSERT OR REPLACE INTO till_owner (id, organization_id, organization_name, "
        "pos_terminal_id, pos_terminal_name) VALUES (1, ?, ?, ?, ?)",
        {till.organizationId, till.organizationName, till.posTerminalId, till.posTerminalName});
  }));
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

// Null when there is no row.
QVariant TempAppDatabase::scalar(const QString& sql, const QVariantList& params) {
  const auto all = rows(sql, params);
  if (all.isEmpty() || all.first().isEmpty()) return {};
  return all.first().first();
}

}  // namespace kelvu::test
