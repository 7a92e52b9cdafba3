#include "infrastructure/datasources/app_database.h"

#include <qcoro/qcorosignal.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <utility>

#include "core/error_text.h"
#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "core/utils/owner_only.h"
#include "infrastructure/datasources/sqlite_connection.h"

namespace kelvu {

namespace {

// Finds the file, moving the older version's file into place; runs on the worker.
QString locateDatabase(const QString& documentsDir) {
  const QString documents =
      documentsDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             : documentsDir;
  const QString older = QDir(documents).filePath(QStringLiteral("db_encrypted.sqlite"));
  const QString folder = QDir(documents).filePath(QStringLiteral("KELVU"));
  const QString path = QDir(folder).filePath(QStringLiteral("data.enc"));

  // The database opens with a passphrase that may be the default: only this account may read
  // the file, so the folder and the file are owner-only.
  if (const auto problem = ensureOwnerOnlyFolder(folder)) throw LocalFailureException(*problem);

  const bool olderExists = QFileInfo::exists(older);
  const bool currentExists = QFileInfo::exists(path);
  if (olderExists && !currentExists) {
    // A journal left by a crash of the older version belongs to the file: without it the
    // interrupted transaction could not be rolled back. It goes first: a kill between the two
    // moves leaves it waiting where the file goes next, while a file moved without it would be
    // opened without it from then on.
    const QString olderJournal = older + QStringLiteral("-journal");
    const QString journal = path + QStringLiteral("-journal");
    if (QFileInfo::exists(olderJournal) && !QFileInfo::exists(journal))
      QFile::rename(olderJournal, journal);
    QFile file(older);
    if (!file.rename(path)) {
      const QString error =
          file.errorString() + QStringLiteral(", moving ") + older + QStringLiteral(" to ") + path;
      devLog(QStringLiteral("Migration failed: ") + error);
      throw LocalFailureException(error);
    }
    devLog(QStringLiteral("Migration successful. Database moved to: ") + path);
  } else if (olderExists && currentExists) {
    devLog(QStringLiteral("Both old and new database files exist. Ignoring migration. Using: ") +
           path);
  } else if (currentExists) {
    devLog(QStringLiteral("Old database file not found. Using existing new database: ") + path);
  } else {
    devLog(QStringLiteral("No existing database found. Creating a new database at: ") + path);
  }
  // SQLite gives a new file the process's default mode and its journal the mode of the file, so
  // the file is put in place owner-only first; one found wider, or a journal left by a crash, is
  // narrowed.
  for (const auto& problem :
       {createOwnerOnlyFile(path), narrowToOwner(path + QStringLiteral("-journal"))})
    if (problem) throw LocalFailureException(*problem);
  return path;
}

QString sqlStringLiteral(QString text) {
  return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
         QLatin1Char('\'');
}

}  // namespace

QString databasePassphrase(StorageHelper& settings) {
  const auto stored = settings.getString(QString::fromLatin1(kDatabasePassphraseKey));
  return stored && !stored->isEmpty() ? *stored : QString::fromLatin1(kDefaultDatabasePassphrase);
}

const QStringList& AppDatabase::tablesInClearingOrder() {
  static const QStringList tables{QStringLiteral("cart_items"),
                                  QStringLiteral("orders_products"),
                                  QStringLiteral("order_payment_methods"),
                                  QStringLiteral("orders"),
                                  QStringLiteral("sessions"),
                                  QStringLiteral("client_transactions"),
                                  QStringLiteral("carts"),
                                  QStringLiteral("clients"),
                                  QStringLiteral("products"),
                                  QStringLiteral("categories"),
                                  QStringLiteral("terminals"),
                                  QStringLiteral("staff_members"),
                                  QStringLiteral("users"),
                                  QStringLiteral("org_payment_methods"),
                                  QStringLiteral("organizations"),
                                  QStringLiteral("org_price_types"),
                                  QStringLiteral("product_price_types"),
                                  QStringLiteral("accounts"),
                                  QStringLiteral("till_owner")};
  return tables;
}

db::DatabaseOptions AppDatabase::databaseOptions(AppDatabase* self, const AppDatabaseOptions& o) {
  db::DatabaseOptions options;
  options.locate = [dir = o.documentsDir] { return locateDatabase(dir); };
  options.setUp = [passphrase = o.passphrase,
                   rounds = o.keyDerivationRounds](db::SqliteConnection& c) {
    c.execute(QStringLiteral("PRAGMA cipher = 'sqlcipher';"));
    c.execute(QStringLiteral("PRAGMA legacy = 4;"));
    if (rounds != db::cipher::kKeyDerivationRounds)
      c.execute(QStringLiteral("PRAGMA kdf_iter = %1;").arg(rounds));
    c.execute(QStringLiteral("PRAGMA key = ") + sqlStringLiteral(passphrase) + QLatin1Char(';'));
    c.execute(QStringLiteral("PRAGMA foreign_keys = ON;"));
    // From here on a double-quoted token is always an identifier, never a string.
    c.setConfig(SQLITE_DBCONFIG_DQS_DML, 0);
    c.setConfig(SQLITE_DBCONFIG_DQS_DDL, 0);
    devLog(QStringLiteral("Database: SQLCipher encryption enabled"));
  };
  options.schemaVersion = schemaVersion;
  options.onCreate = [createAll = o.schema.createAll](db::Connection& c) {
    devLog(QStringLiteral("Database onCreate triggered - creating all tables"));
    if (createAll) createAll(c);
    devLog(QStringLiteral("Database onCreate completed - all tables created"));
  };
  options.onUpgrade = o.schema.onUpgrade;
  options.beforeOpen = [self, onOpen = o.schema.onOpen](db::Connection& c,
                                                        const db::OpeningDetails& details) {
    if (onOpen) onOpen(c);
    if (!details.versionBefore)
      devLog(QStringLiteral("Database was created"));
    else if (*details.versionBefore == details.versionNow)
      devLog(QStringLiteral("Database opened without changes"));
    else
      devLog(QStringLiteral("Database was upgraded"));
    const auto row = c.selectOne(QStringLiteral("PRAGMA user_version"));
    devLog(QStringLiteral("Current database version: ") +
           (row && !row->isEmpty() ? row->first().toString() : QString()));
    self->postToOwner([self] {
      if (self->m_ready) return;
      self->m_ready = true;
      emit self->migrationSettled();
    });
  };
  return options;
}

AppDatabase::AppDatabase(AppDatabaseOptions options)
    : db::Database(databaseOptions(this, options)), m_schema(std::move(options.schema)) {
  connect(this, &db::Database::openingFailed, this, &AppDatabase::migrationSettled);
}

AppDatabase::~AppDatabase() { stopWorker(); }

std::shared_ptr<void> AppDatabase::holdDerivedBuilds() {
  ++m_derivedBuildHolds;
  // A handle may outlive the database (a state holder closed after it).
  return std::shared_ptr<void>(nullptr, [self = QPointer<AppDatabase>(this)](void*) {
    if (!self || --self->m_derivedBuildHolds > 0) return;
    const auto waiting = std::exchange(self->m_waitingBuilds, {});
    for (const auto& build : waiting) build(self->buildRunning());
  });
}

std::shared_ptr<void> AppDatabase::buildRunning() {
  ++m_derivedBuildsRunning;
  return std::shared_ptr<void>(nullptr, [self = QPointer<AppDatabase>(this)](void*) {
    if (!self) return;
    --self->m_derivedBuildsRunning;
    emit self->derivedBuildEnded();
  });
}

void AppDatabase::startDerivedBuild(std::function<void(std::shared_ptr<void>)> build) {
  if (m_derivedBuildHolds > 0)
    m_waitingBuilds.append(std::move(build));
  else
    build(buildRunning());
}

QCoro::Task<> AppDatabase::derivedBuildsSettled() {
  while (m_derivedBuildsRunning > 0 || !m_waitingBuilds.isEmpty())
    co_await qCoro(this, &AppDatabase::derivedBuildEnded);
}

QCoro::Task<> AppDatabase::waitForMigration() {
  if (m_ready) co_return;
  if (auto error = openingError()) std::rethrow_exception(error);
  // Opens the database if nothing has yet; its outcome arrives through migrationSettled.
  [](AppDatabase* self) -> QCoro::Task<> {
    try {
      co_await self->run([](db::Connection& c) { c.select(QStringLiteral("SELECT 1")); });
    } catch (...) {
    }
  }(this);
  while (!m_ready && !openingError()) co_await qCoro(this, &AppDatabase::migrationSettled);
  if (!m_ready) std::rethrow_exception(openingError());
}

QCoro::Task<> AppDatabase::clearDatabase() {
  std::exception_ptr failure;
  std::exception_ptr recreateFailure;
  try {
    co_await run([](db::Connection& c) {
      c.execute(QStringLiteral("PRAGMA foreign_keys = OFF;"));
      c.transaction([&] {
        for (const auto& table : tablesInClearingOrder())
          c.execute(QStringLiteral("DELETE FROM \"%1\";").arg(table));
      });
    });
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    devLog(QStringLiteral("Error clearing database: ") + errorText(failure));
    try {
      co_await run([createAll = m_schema.createAll, onOpen = m_schema.onOpen](db::Connection& c) {
        c.execute(QStringLiteral("PRAGMA foreign_keys = OFF;"));
        // The access layer keeps no tables of its own, so every table but SQLite's goes.
        const auto rows = c.select(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"));
        for (const auto& row : rows) {
          QString name = row.value(QStringLiteral("name")).toString();
          name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
          c.execute(QStringLiteral("DROP TABLE IF EXISTS \"%1\";").arg(name));
        }
        c.transaction([&] {
          if (createAll) createAll(c);
          if (onOpen) onOpen(c);
        });
      });
    } catch (...) {
      recreateFailure = std::current_exception();
    }
    if (recreateFailure)
      devLog(QStringLiteral("Failed to recreate database: ") + errorText(recreateFailure));
  }
  co_await run([](db::Connection& c) { c.execute(QStringLiteral("PRAGMA foreign_keys = ON;")); });
  // The rows may all still be there: a caller that wipes the settings next must not go on.
  if (recreateFailure) std::rethrow_exception(recreateFailure);
}

}  // namespace kelvu

#include "moc_app_database.cpp"
