/*
 * Brings a stored database up to the current schema, or creates that schema in a new file. An
 * upgrade walks through the version steps in ascending order, and each step changes tables through
 * one Migrator or runs SQL on the same connection. The version number is written by the database
 * layer only after all the steps, and no transaction encloses them, so a failed upgrade starts
 * again from the same version over partly changed tables. That is why steps look at the stored
 * columns before they alter or copy anything.
 */
#include "infrastructure/datasources/migrations/schema_migrations.h"

#include <QCoreApplication>

#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "infrastructure/datasources/migrations/migrator.h"
#include "infrastructure/datasources/tables/tables.h"
#include "infrastructure/products/catalogue_indices.h"

namespace kelvu::db {

// Both constants must be raised together when a step is added; the build stops otherwise.
static_assert(kSchemaVersion == AppDatabase::schemaVersion);

namespace {

// The staff id of the old cashier whose server id the row carried.
const QString kStaffExpression =
    QStringLiteral("(SELECT staff_id FROM cashiers WHERE cashiers.external_id = cashier_id)");

void log(const QString& line) { devLog(line); }

// Logs a failure with the step's version and passes it on, so the steps after it do not run and
// the opening fails. It is not a transaction: what `work` had committed before it threw stays in
// the file.
template <typename Fn>
void guarded(int version, Fn&& work) {
  try {
    work();
  } catch (const LocalFailureException& e) {
    log(QStringLiteral("Error during migration to version %1: %2").arg(version).arg(e.message()));
    throw;
  } catch (const std::exception& e) {
    log(QStringLiteral("Error during migration to version %1: %2")
            .arg(version)
            .arg(QString::fromUtf8(e.what())));
    throw;
  }
}

// Splits cashiers into users and staff_members, then rebuilds the four tables that pointed at a
// cashier. Each rebuild commits by itself, so an attempt that failed at orders leaves sessions and
// carts converted: next time they have no cashier_id and take the plain branch, while orders still
// gets its ids from cashiers.
void toVersion3(Connection& db, Migrator& m) {
  // The cashiers table goes last, after every rebuild has committed. When an earlier attempt
  // got that far but the version was never written (a later step failed, or the process
  // ended first), the work is done and the table to copy from is gone.
  if (m.tableColumns(QStringLiteral("cashiers")).isEmpty() &&
      !m.tableColumns(QStringLiteral("sessions")).contains(QStringLiteral("cashier_id"))) {
    log(QStringLiteral("cashiers table already replaced, nothing to migrate"));
    return;
  }
  m.createTable(schema::users());
  m.createTable(schema::staffMembers());
  log(QStringLiteral("users and staff_members tables created"));

  // Several cashiers rows may share a user: two rows with user_id 7 give one users row, with the
  // names of one of them. OR IGNORE passes over rows that an earlier attempt already copied.
  db.execute(QStringLiteral(
      "INSERT OR IGNORE INTO users   (id, username, first_name, last_name, phone_number) "
      "SELECT user_id, username, first_name, last_name, phone_number FROM cashiers GROUP BY "
      "user_id;"));
  log(QStringLiteral("User data migrated from cashiers"));

  // Older files lack is_salesman, and selecting a missing column would fail; their staff get 0.
  if (m.tableColumns(QStringLiteral("cashiers")).contains(QStringLiteral("is_salesman"))) {
    db.execute(QStringLiteral(
        "INSERT OR IGNORE INTO staff_members   (id, user_id, cashier_external_id, is_admin, "
        "is_salesman, password) SELECT staff_id, user_id, external_id, is_admin, is_salesman, "
        "password FROM cashiers;"));
  } else {
    db.execute(QStringLiteral(
        "INSERT OR IGNORE INTO staff_members   (id, user_id, cashier_external_id, is_admin, "
        "is_salesman, password) SELECT staff_id, user_id, external_id, is_admin, 0, password "
        "FROM cashiers;"));
  }
  log(QStringLiteral("Staff member data migrated from cashiers"));

  const QString cashierId = QStringLiteral("cashier_id");
  const QString salesmanId = QStringLiteral("salesman_id");
  const QString staffId = QStringLiteral("staff_id");

  if (m.tableColumns(QStringLiteral("sessions")).contains(cashierId)) {
    // A shift must end up with a staff id. NOT IN over a list holding a NULL external_id is
    // never true, and a NULL cashier_id or staff_id would survive as well; the rebuild would
    // then fail on the NOT NULL staff_id at every start.
    db.execute(QStringLiteral(
        "DELETE FROM sessions WHERE NOT EXISTS (SELECT 1 FROM cashiers WHERE "
        "cashiers.external_id = sessions.cashier_id AND cashiers.staff_id IS NOT NULL);"));
    log(QStringLiteral("Orphaned sessions removed"));
    // The expression is evaluated for each session row against cashiers: cashier_id 40 becomes
    // staff_id 5 when the cashiers row with external_id 40 has staff_id 5. The delete above has
    // removed the sessions that would get NULL.
    m.rebuildTable(schema::sessions(), {{staffId, kStaffExpression}});
  } else {
    // Already converted, so staff_id is copied by name.
    m.rebuildTable(schema::sessions());
  }
  log(QStringLiteral("sessions altered"));

  const QStringList cartColumns = m.tableColumns(QStringLiteral("carts"));
  if (cartColumns.contains(cashierId)) {
    // The old cashier becomes the cart's salesman; a cart whose cashier is not found gets NULL and
    // is kept.
    m.rebuildTable(schema::carts(), {{salesmanId, kStaffExpression}});
  } else if (cartColumns.contains(salesmanId)) {
    m.rebuildTable(schema::carts());
  } else {
    m.rebuildTable(schema::carts(), {{salesmanId, QStringLiteral("NULL")}});
  }
  log(QStringLiteral("carts altered"));

  const QStringList orderColumns = m.tableColumns(QStringLiteral("orders"));
  const bool hasCashier = orderColumns.contains(cashierId);
  const bool hasSalesman = orderColumns.contains(salesmanId);
  // The two columns are judged separately. cashier_id, where present, is turned into staff_id;
  // otherwise staff_id is copied as stored. salesman_id is copied where present and is NULL
  // otherwise, since the old cashier says nothing about a salesman here.
  if (hasCashier && !hasSalesman) {
    m.rebuildTable(schema::orders(),
                   {{staffId, kStaffExpression}, {salesmanId, QStringLiteral("NULL")}});
  } else if (hasCashier) {
    m.rebuildTable(schema::orders(), {{staffId, kStaffExpression}});
  } else if (hasSalesman) {
    m.rebuildTable(schema::orders());
  } else {
    m.rebuildTable(schema::orders(), {{salesmanId, QStringLiteral("NULL")}});
  }
  log(QStringLiteral("orders altered"));

  if (m.tableColumns(QStringLiteral("client_transactions")).contains(cashierId)) {
    m.rebuildTable(schema::clientTransactions(), {{staffId, kStaffExpression}});
  } else {
    m.rebuildTable(schema::clientTransactions());
  }
  log(QStringLiteral("client_transactions altered"));

  db.execute(QStringLiteral("DROP TABLE IF EXISTS cashiers;"));
  log(QStringLiteral("cashiers table dropped"));
  log(QStringLiteral("Migration to version 3 completed"));
}

// Adds `column` unless the stored table has it; logs `added` or `skipped` (when not empty).
void addColumnIfMissing(Migrator& m, const TableInfo& table, const QString& column,
                        const QString& added, const QString& skipped) {
  // A column can be there already without its own step having run: createTable and rebuildTable
  // use the current definition, so a file from version 2 gets staff_members with qrcode_id in step
  // 3, and step 9 finds nothing to add. The names are compared with case.
  if (m.tableColumns(table.name).contains(column)) {
    if (!skipped.isEmpty()) log(skipped);
    return;
  }
  m.addColumn(table, column);
  if (!added.isEmpty()) log(added);
}

}  // namespace

void createSchema(Connection& db) { Migrator(db).createAll(); }

SchemaHooks appSchemaHooks(SchemaMigrationHooks hooks) {
  SchemaHooks schema;
  schema.createAll = createSchema;
  // The hooks are moved into the lambda, so the returned object does not depend on the caller's
  // argument.
  schema.onUpgrade = [hooks = std::move(hooks)](Connection& db, int from, int to) {
    onUpgrade(db, from, to, hooks);
  };
  schema.onOpen = catalogue_indices::ensure;
  return schema;
}

// The returned function may be called from the worker thread. It only queues the write and does
// not wait for it; the captured shared pointer keeps the store alive until the queued call has
// run. Without an application object or a store it does nothing.
std::function<void()> migrationSyncRequester(std::shared_ptr<StorageHelper> settings) {
  return [settings = std::move(settings)] {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !settings) return;
    // The settings store lives on the UI thread; its result is not looked at.
    QMetaObject::invokeMethod(
        app, [settings] { settings->setBool(StorageKeys::needsMigrationSync); },
        Qt::QueuedConnection);
  };
}

// Each block tests `from` by itself, so a file at version 14 runs steps 15, 16 and 17. `to` serves
// only the log. A new step goes at the end, with a check for work already done, as it may run
// again after a later failure.
void onUpgrade(Connection& db, int from, int to, const SchemaMigrationHooks& hooks) {
  log(QStringLiteral("Database upgrade triggered - from version %1 to %2").arg(from).arg(to));
  Migrator m(db);

  if (from < 3) {
    log(QStringLiteral("Executing migration to version 3"));
    if (hooks.requestMigrationSync) {
      // The request is made before the step and its failure is ignored: it must not keep the
      // database from being upgraded. It is repeated on each new attempt.
      try {
        hooks.requestMigrationSync();
      } catch (...) {
      }
    }
    guarded(3, [&] { toVersion3(db, m); });
  }

  if (from < 4) {
    log(QStringLiteral("Executing migration to version 4"));
    guarded(4, [&] {
      // Created under the current definition, so a file older than version 4 has
      // org_price_types.status from here on and step 13 skips it.
      m.createTable(schema::orgPriceTypes());
      m.createTable(schema::productPriceTypes());
      log(QStringLiteral("org_price_types and product_price_types tables created"));
    });
  }

  if (from < 5) {
    log(QStringLiteral("Executing migration to version 5"));
    guarded(5, [&] {
      // Only orders_products changes here; cart_items is rebuilt in step 12.
      addColumnIfMissing(m, schema::ordersProducts(), QStringLiteral("price_type_id"), {}, {});
      log(
          QStringLiteral("price_type_id column check/add completed for cart_items and "
                         "orders_products"));
    });
  }

  if (from < 6) {
    log(QStringLiteral("Executing migration to version 6"));
    guarded(6, [&] {
      const auto& organizations = schema::organizations();
      const QStringList columns = m.tableColumns(organizations.name);
      // Checked one by one, so an attempt that ended after main_logo adds just bottom_image.
      for (const QString& column : {QStringLiteral("main_logo"), QStringLiteral("bottom_image")})
        if (!columns.contains(column)) m.addColumn(organizations, column);
      log(
          QStringLiteral("main_logo and bottom_image columns check/add completed for "
                         "organizations"));
    });
  }

  if (from < 7) {
    log(QStringLiteral("Executing migration to version 7"));
    guarded(7, [&] {
      addColumnIfMissing(
          m, schema::ordersProducts(), QStringLiteral("effective_product_price"),
          QStringLiteral("effective_product_price column added to orders_products"),
          QStringLiteral("effective_product_price column already exists in orders_products, "
                         "skipping"));
    });
  }

  if (from < 8) {
    guarded(8, [&] {
      addColumnIfMissing(
          m, schema::products(), QStringLiteral("status"),
          QStringLiteral("status column added to products"),
          QStringLiteral("status column already exists in products, skipping addColumn"));
    });
  }

  if (from < 9) {
    guarded(9, [&] {
      addColumnIfMissing(
          m, schema::staffMembers(), QStringLiteral("qrcode_id"),
          QStringLiteral("qrcode_id column added to staff_members"),
          QStringLiteral("qrcode_id column already exists in staff_members, skipping addColumn"));
      addColumnIfMissing(
          m, schema::users(), QStringLiteral("avatar_url"),
          QStringLiteral("avatar_url column added to users"),
          QStringLiteral("avatar_url column already exists in users, skipping addColumn"));
    });
  }

  if (from < 10) {
    guarded(10, [&] {
      m.createTable(schema::accounts());
      log(QStringLiteral("accounts table created"));
    });
  }

  if (from < 11) {
    guarded(11, [&] {
      addColumnIfMissing(m, schema::clientTransactions(), QStringLiteral("account_id"),
                         QStringLiteral("account_id column added to client_transactions"),
                         QStringLiteral("account_id column already exists in "
                                        "client_transactions, skipping addColumn"));
    });
  }

  if (from < 12) {
    guarded(12, [&] {
      // Rebuilding removes the old columns simply by not copying them. On a table already
      // converted it copies the same rows again.
      m.rebuildTable(schema::cartItems());
      log(
          QStringLiteral("cart_items table altered to remove redundant columns (productPrice, "
                         "productName, priceTypeId)"));
    });
  }

  if (from < 13) {
    guarded(13, [&] {
      addColumnIfMissing(m, schema::orgPriceTypes(), QStringLiteral("status"),
                         QStringLiteral("status column added to org_price_types"), {});
    });
  }

  if (from < 14) {
    guarded(14, [&] {
      addColumnIfMissing(m, schema::clients(), QStringLiteral("refusal_reason"),
                         QStringLiteral("refusal_reason column added to clients"), {});
      addColumnIfMissing(m, schema::orders(), QStringLiteral("refusal_reason"),
                         QStringLiteral("refusal_reason column added to orders"), {});
    });
  }

  if (from < 15) {
    guarded(15, [&] {
      addColumnIfMissing(m, schema::clients(), QStringLiteral("unconfirmed_uploads"),
                         QStringLiteral("unconfirmed_uploads column added to clients"), {});
      addColumnIfMissing(m, schema::orders(), QStringLiteral("unconfirmed_uploads"),
                         QStringLiteral("unconfirmed_uploads column added to orders"), {});
      addColumnIfMissing(m, schema::sessions(), QStringLiteral("refusal_reason"),
                         QStringLiteral("refusal_reason column added to sessions"), {});
      addColumnIfMissing(m, schema::sessions(), QStringLiteral("unconfirmed_uploads"),
                         QStringLiteral("unconfirmed_uploads column added to sessions"), {});
      // Earlier versions stored an answer without the server's id as -1 (or 0) and counted the
      // record as taken: such customers never went up again and their orders waited for good.
      // They go up again, so that an answer gives them their id.
      db.execute(QStringLiteral("UPDATE clients SET external_id = 0, synced = 0 WHERE "
                                "external_id < 0"));
      // Read at once: changes() reports on the latest write, and the next UPDATE would replace the
      // count.
      const int clients = db.changes();
      // A missing server id is NULL for orders but 0 for clients. Neither UPDATE matches the
      // values it writes, so a second run finds nothing: a client at -1 goes to 0, an order at 0
      // goes to NULL.
      db.execute(QStringLiteral("UPDATE orders SET external_id = NULL WHERE external_id <= 0"));
      const int orders = db.changes();
      if (clients > 0 || orders > 0)
        log(QStringLiteral("%1 customers and %2 orders without a server id go up again")
                .arg(clients)
                .arg(orders));
    });
  }

  if (from < 16) {
    guarded(16, [&] {
      // Files from before version 3 already have this column from the rebuild of sessions in step
      // 3.
      addColumnIfMissing(m, schema::sessions(), QStringLiteral("left_at"),
                         QStringLiteral("left_at column added to sessions"), {});
    });
  }

  if (from < 17) {
    guarded(17, [&] {
      m.createTable(schema::tillOwner());
      for (const auto* table : {&schema::clients(), &schema::orders(), &schema::sessions(),
                                &schema::clientTransactions()}) {
        addColumnIfMissing(m, *table, QStringLiteral("organization_id"), {}, {});
        addColumnIfMissing(m, *table, QStringLiteral("pos_terminal_id"), {}, {});
      }
      // After the loop, so that a trigger naming the new columns finds them on all four tables.
      for (const IndexInfo* trigger : schema::allTriggers()) m.createIndex(*trigger);
      // The records stored so far are of the organisation and terminal the settings name: the
      // start-up check stamps them, as the database cannot read the settings.
      log(QStringLiteral("till_owner table, organization_id and pos_terminal_id columns added"));
    });
  }

  // Reached only when no step threw. Should the process end before the version is written, the
  // next start runs the same steps again.
  log(QStringLiteral("Migration to v%1 work done — the database layer now writes the new "
                     "user_version")
          .arg(to));
}

}  // namespace kelvu::db
