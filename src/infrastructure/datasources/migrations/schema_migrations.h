#pragma once
// The schema's life: the whole schema for a new file and the steps that bring an older file
// to the current version. Both run on the database's worker thread, inside the opening
// sequence, before the opening check; the caller writes the new user_version afterwards.

#include <functional>
#include <memory>

#include "infrastructure/datasources/app_database.h"
#include "infrastructure/datasources/connection.h"

namespace kelvu::db {

inline constexpr int kSchemaVersion = 17;

struct SchemaMigrationHooks {
  // Asks for the organisation's data to be downloaded again (the "needsMigrationSync"
  // setting). Called from the worker thread; fire and forget: its outcome is not looked at.
  std::function<void()> requestMigrationSync;
};

// Creates every table and then every index of a new file, in creation order.
void createSchema(Connection& db);

// Runs, in order, every step whose version lies above `from`. A failing step is logged and
// raised again; no later step runs.
void onUpgrade(Connection& db, int from, int to, const SchemaMigrationHooks& hooks = {});

// What AppDatabase runs for a new file and for a file of another version.
SchemaHooks appSchemaHooks(SchemaMigrationHooks hooks);

// Sets "needsMigrationSync" in the settings store from any thread, without waiting.
std::function<void()> migrationSyncRequester(std::shared_ptr<StorageHelper> settings);

}  // namespace kelvu::db
