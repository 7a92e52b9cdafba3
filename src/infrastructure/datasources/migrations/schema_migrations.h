#pragma once
// The schema's life: the whole schema for a new file and the steps that bring an older file
// to the current version. Both run on the database's worker thread, inside the opening
// sequence, before the opening check; the caller writes the new user_version afterwards.

#include <functional>

#include "infrastructure/datasources/connection.h"

namespace kelvu::db {

inline constexpr int kSchemaVersion = 13;

struct SchemaMigrationHooks {
  // Asks for the organisation's data to be downloaded again (the "needsMigrationSync"
  // setting). Called from the worker thread; fire and forget: its outcome is not looked at.
  std::function<void()> requestMigrationSync;
};

// Creates every table and index of a new file.
void onCreate(Connection& db);

// Runs, in order, every step whose version lies above `from`. A failing step is logged and
// raised again; no later step runs.
void onUpgrade(Connection& db, int from, int to, const SchemaMigrationHooks& hooks = {});

}  // namespace kelvu::db
