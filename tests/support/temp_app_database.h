#pragma once
// A real encrypted application database with the whole schema in a temporary folder, for tests
// of data-access objects and repositories, with small helpers to seed and read rows.

#include <QTemporaryDir>
#include <memory>

#include "domain/sync/till_owner.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu::test {

// The till the tests' selling databases are set up for: organisation 1, terminal 1.
inline const TillOwner kTestTill{1, 1, QStringLiteral("Test shop"), QStringLiteral("Till 1")};
// Sets `db` up for `till`, as a set-up's download does: records written from now on are its.
void ownTill(AppDatabase& db, const TillOwner& till = kTestTill);

// Throwaway databases derive their key in two rounds (the loop still runs): the real count cost
// 0.12 s of processor time at every opening, more than many data tests spend on the rest. The
// tests of the file format and of the opener keep the real count.
inline constexpr int kTestKeyDerivationRounds = 2;

// A database in `documentsDir` with the whole schema and the tests' key derivation.
AppDatabaseOptions testDatabaseOptions(const QString& documentsDir);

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
