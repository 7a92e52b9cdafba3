#pragma once
// The one handle to the encrypted local database: the file "data.enc" in "KELVU" under the
// documents folder. Constructing it opens nothing; the first call (run, watch,
// waitForMigration) locates the file, moves the older "db_encrypted.sqlite" into place once,
// opens and decrypts it and brings it to schemaVersion. A failed opening is kept: every later
// call fails with the same error, and so does waitForMigration.
//
// Data-access objects take an AppDatabase& and use the access layer it inherits (database.h):
//   co_await db.run([](db::Connection& c) { ... });
//   auto sub = db.watch<T>({"table", ...}, query, this, onData, onError);

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "infrastructure/datasources/cipher_vfs.h"
#include "infrastructure/datasources/database.h"

namespace kelvu {

class StorageHelper;

inline constexpr char kDefaultDatabasePassphrase[] = "tulip-harbor-77";
// The settings store key of the passphrase; absent or empty: the default above.
inline constexpr char kDatabasePassphraseKey[] = "databasePassphrase";

QString databasePassphrase(StorageHelper& settings);

// What the schema brings to the opening.
struct SchemaHooks {
  // Creates every table and then every index, in creation order.
  std::function<void(db::Connection&)> createAll;
  // Brings a file of another version to `to`; logs and raises its own failures.
  std::function<void(db::Connection&, int from, int to)> onUpgrade;
  // Runs at every opening once the schema is current, and after the schema was made anew: adds
  // what lies outside the versioned schema (search indices) when the file lacks it.
  std::function<void(db::Connection&)> onOpen;
};

struct AppDatabaseOptions {
  // Empty: the platform's documents folder.
  QString documentsDir;
  // Never logged.
  QString passphrase = QString::fromLatin1(kDefaultDatabasePassphrase);
  // Rounds of the key derivation, most of an opening's cost; a file opens only with the count
  // it was written with. Tests' throwaway files take a few.
  int keyDerivationRounds = db::cipher::kKeyDerivationRounds;
  SchemaHooks schema;
};

class AppDatabase : public db::Database {
  Q_OBJECT
 public:
  static constexpr int schemaVersion = 17;

  explicit AppDatabase(AppDatabaseOptions options = {});
  ~AppDatabase() override;

  // Completes once the database has been opened and checked in this process; raises the
  // opening's error when the opening failed.
  QCoro::Task<> waitForMigration();
  // Empties every table (or, when that fails, drops every table and creates the schema anew).
  // Raises when the tables could be neither emptied nor dropped (the rows may remain), or when
  // foreign keys cannot be switched back on.
  QCoro::Task<> clearDatabase();
  bool isReady() const { return m_ready; }

  // The eighteen tables in the order clearDatabase empties them.
  static const QStringList& tablesInClearingOrder();

  // The tables derived from the products (the search index, the short search counts) are
  // built after a bulk write, one database call after another. While a hold is kept (a first
  // download, from its start to its end) a build waits: started between two lists, it would
  // hold each later write of the download back by up to a second. Until they are built the
  // searches read the products, slower but right. The hold ends when its handle is dropped.
  [[nodiscard]] std::shared_ptr<void> holdDerivedBuilds();
  // Starts `build` now, or when the last hold ends. The build keeps the handle it is given
  // until it has finished.
  void startDerivedBuild(std::function<void(std::shared_ptr<void> running)> build);
  // Completes once no build runs or waits for a hold to end.
  QCoro::Task<> derivedBuildsSettled();

 signals:
  // The ready flag was set, or the opening failed.
  void migrationSettled();
  // A build of the derived tables ended.
  void derivedBuildEnded();

 private:
  static db::DatabaseOptions databaseOptions(AppDatabase* self, const AppDatabaseOptions& o);

  std::shared_ptr<void> buildRunning();

  SchemaHooks m_schema;
  bool m_ready = false;
  int m_derivedBuildHolds = 0;
  int m_derivedBuildsRunning = 0;
  QList<std::function<void(std::shared_ptr<void>)>> m_waitingBuilds;
};

}  // namespace kelvu
