/*
 * Keeps which till the local database belongs to and decides which stored records count as made at
 * another till. Rows carry an organisation and a terminal id; where they are missing, the owner
 * row stands in for them, or the chosen till when no owner is known. A move stamps the unnamed
 * rows, looks for unsent records of other tills, stops unless their loss was agreed to, then
 * clears and writes the new owner, all in one transaction. The reads wait for the migration and
 * change nothing.
 */
#include "infrastructure/sync/till_owner_repository.h"

#include "generated/messages.h"
#include "core/logging.h"
#include "infrastructure/datasources/tables/table_support.h"
#include "infrastructure/sync/sync_backlog_repository.h"

namespace kelvu {

namespace {

const QString kTillOwnerSource = QStringLiteral("TillOwner");

// The tables of records for the back office; each names where its rows were made.
const QStringList kMadeAtTables{QStringLiteral("orders"), QStringLiteral("clients"),
                                QStringLiteral("client_transactions"), QStringLiteral("sessions")};

// Rows made at another till than (?, ?); a row that names none counts as made at (?, ?).
const QString kMadeElsewhere = QStringLiteral(
    "(COALESCE(organization_id, ?) IS NOT ? OR COALESCE(pos_terminal_id, ?) IS NOT ?)");

// The values for kMadeElsewhere, in the order of its placeholders: organisation pair first, then
// terminal pair. With `unnamed` (5, 2) and `chosen` (5, 3), a row without ids gives 5 IS NOT 5,
// false, then 2 IS NOT 3, true, so it counts as made elsewhere.
QVariantList elsewhereParams(const TillOwner& unnamed, const TillOwner& chosen) {
  return {unnamed.organizationId, chosen.organizationId, unnamed.posTerminalId,
          chosen.posTerminalId};
}

// The first column of the row with this id, or an empty string when there is no such row, so a
// till missing from the stored lists still gets its ids, with empty names.
QString textOf(db::Connection& c, const QString& sql, qint64 id) {
  const auto row = c.selectOne(sql, {id});
  return row && !row->isEmpty() ? row->first().toString() : QString();
}

// The till of these ids, named as the till's row has it or, for another, as the stored lists do.
TillOwner named(db::Connection& c, qint64 organizationId, qint64 posTerminalId,
                const std::optional<TillOwner>& owner) {
  TillOwner till{organizationId, posTerminalId, {}, {}};
  if (owner && owner->sameTill(till)) return *owner;
  till.organizationName =
      textOf(c, QStringLiteral("SELECT name FROM organizations WHERE id = ?"), organizationId);
  till.posTerminalName =
      textOf(c, QStringLiteral("SELECT name FROM terminals WHERE id = ?"), posTerminalId);
  return till;
}

// The fixed id 1 keeps the table at one row: a second write meets the conflict and replaces all
// four values, so callers need not know whether an owner was stored before.
void writeOwner(db::Connection& c, const TillOwner& till) {
  c.execute(QStringLiteral("INSERT INTO till_owner (id, organization_id, organization_name, "
                           "pos_terminal_id, pos_terminal_name) VALUES (1, ?, ?, ?, ?) ON "
                           "CONFLICT(id) DO UPDATE SET organization_id = excluded.organization_id, "
                           "organization_name = excluded.organization_name, pos_terminal_id = "
                           "excluded.pos_terminal_id, pos_terminal_name = "
                           "excluded.pos_terminal_name"),
            {till.organizationId, till.organizationName, till.posTerminalId,
             till.posTerminalName});
}

// Every record stored without a till becomes `till`'s.
void stampUnnamed(db::Connection& c, const TillOwner& till) {
  int stamped = 0;
  for (const auto& table : kMadeAtTables) {
    // A row lacking just one of the two ids has both overwritten, so no row ends up with the
    // organisation of one till and the terminal of another.
    c.execute(QStringLiteral("UPDATE %1 SET organization_id = ?, pos_terminal_id = ? WHERE "
                             "organization_id IS NULL OR pos_terminal_id IS NULL")
                  .arg(table),
              {till.organizationId, till.posTerminalId});
    // The count is of the statement just run, so it is added up before the next table's update.
    stamped += c.changes();
  }
  if (stamped > 0)
    devLog(QStringLiteral("%1 records stored before they knew their till are of organisation %2, "
                          "terminal %3")
               .arg(stamped)
               .arg(till.organizationId)
               .arg(till.posTerminalId),
           kTillOwnerSource);
}

}  // namespace

// With alias "o" this gives "o.organization_id = ? AND o.pos_terminal_id = ?"; the values must be
// bound in the order madeAtParams lists them. A row whose ids are NULL does not match, so records
// have to be stamped before a query with this condition finds them.
QString TillOwnerRepository::madeAtSql(const QString& alias) {
  const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
  return prefix + QStringLiteral("organization_id = ? AND ") + prefix +
         QStringLiteral("pos_terminal_id = ?");
}

QVariantList TillOwnerRepository::madeAtParams(const TillOwner& till) {
  return {till.organizationId, till.posTerminalId};
}

std::optional<TillOwner> TillOwnerRepository::readOwner(db::Connection& c) {
  const auto row = c.selectOne(QStringLiteral("SELECT * FROM till_owner WHERE id = 1"));
  if (!row) return std::nullopt;
  const auto stored = TillOwnerRow::fromRow(*row);
  return TillOwner{stored.organizationId, stored.posTerminalId, stored.organizationName,
                   stored.posTerminalName};
}

OtherTillRecords TillOwnerRepository::readOtherTills(db::Connection& c, const TillOwner& chosen) {
  OtherTillRecords other;
  const auto owner = readOwner(c);
  // With no owner known, unnamed rows count as the chosen till's and are not reported.
  const TillOwner unnamed = owner.value_or(chosen);
  const QVariantList params = elsewhereParams(unnamed, chosen);
  // A set, because one customer can turn up through its own row and through several ledger
  // entries.
  QSet<QString> elsewhere;
  std::optional<std::pair<qint64, qint64>> till;
  for (const auto& table : kMadeAtTables) {
    // A ledger entry of another till counts for its customer.
    const QString id = table == QLatin1String("client_transactions") ? QStringLiteral("client_id")
                                                                     : QStringLiteral("id");
    // Six values are bound: two for the selected columns, then the four of the condition, in the
    // order the placeholders stand in the text.
    const auto rows = c.select(
        QStringLiteral("SELECT %1 AS id, COALESCE(organization_id, ?) AS o, "
                       "COALESCE(pos_terminal_id, ?) AS t FROM %2 WHERE ")
                .arg(id, table) +
            kMadeElsewhere,
        QVariantList{unnamed.organizationId, unnamed.posTerminalId} + params);
    for (const auto& row : rows) {
      elsewhere.insert(row.value(QStringLiteral("id")).toString());
      // The first row found gives the till that is reported, and orders are searched first.
      if (!till)
        till.emplace(row.value(QStringLiteral("o")).toLongLong(),
                     row.value(QStringLiteral("t")).toLongLong());
    }
  }
  if (elsewhere.isEmpty()) return other;
  // Records made elsewhere that are not in the unsent backlog are left out: losing them here loses
  // nothing the back office lacks.
  for (const auto& record : SyncBacklogRepository::readUnsent(c))
    if (elsewhere.contains(record.id)) other.records.append(record);
  // `till` is set here, since a non-empty result means at least one id was inserted above.
  if (!other.records.isEmpty()) other.owner = named(c, till->first, till->second, owner);
  return other;
}

bool TillOwnerRepository::moveTo(db::Connection& c, const TillOwner& chosen,
                                 const QSet<QString>& agreed) {
  bool changed = false;
  c.transaction([&] {
    const auto owner = readOwner(c);
    // Stamped before the owner row changes; afterwards the unnamed records would pass for the new
    // till's.
    stampUnnamed(c, owner.value_or(chosen));
    // Read again inside the transaction, so a record made since the agreement was given is found
    // too.
    const OtherTillRecords other = readOtherTills(c, chosen);
    const QSet<QString> lost = other.ids();
    // Asks whether `agreed` holds all of `lost`: {A, B} lost with {A} agreed stops the move, with
    // {A, B, C} agreed it goes on, and an empty `lost` passes.
    if (!agreed.contains(lost)) {
      devLogError(QStringLiteral("Not moved to organisation %1, terminal %2: %3 records of "
                                 "organisation %4, terminal %5 are not on the back office")
                      .arg(chosen.organizationId)
                      .arg(chosen.posTerminalId)
                      .arg(lost.size())
                      .arg(other.owner.organizationId)
                      .arg(other.owner.posTerminalId),
                  kTillOwnerSource);
      throw LocalFailureException(S().otherTillRecordsStopSetUp(int(lost.size())));
    }
    // Stays false when no owner was stored, so a first set-up takes the branch that keeps this
    // till's data.
    changed = owner && !owner->sameTill(chosen);
    if (changed) {
      // The till is another's from here: its catalogue, staff, customers, carts and history
      // are of the shop before. The organisations' list was just stored for this set-up.
      for (const auto& table : AppDatabase::tablesInClearingOrder())
        if (table != QLatin1String("organizations"))
          c.execute(QStringLiteral("DELETE FROM %1").arg(db::quoteIdentifier(table)));
    } else {
      // Records of another till beside this one's: none is ever written so, but such a record
      // is not this till's to keep or send.
      const QVariantList params = elsewhereParams(chosen, chosen);
      // The order lines and payments are found through their orders, so they must be deleted
      // before the loop below removes those orders.
      const QString ofOrders =
          QStringLiteral("SELECT id FROM orders WHERE ") + kMadeElsewhere;
      for (const auto& child : {QStringLiteral("orders_products"),
                                QStringLiteral("order_payment_methods")})
        c.execute(QStringLiteral("DELETE FROM %1 WHERE order_id IN (").arg(child) + ofOrders +
                      QLatin1Char(')'),
                  params);
      for (const auto& table : kMadeAtTables)
        c.execute(QStringLiteral("DELETE FROM %1 WHERE ").arg(table) + kMadeElsewhere, params);
    }
    if (!lost.isEmpty())
      devLogError(QStringLiteral("%1 records of organisation %2, terminal %3 lost, as agreed")
                      .arg(lost.size())
                      .arg(other.owner.organizationId)
                      .arg(other.owner.posTerminalId),
                  kTillOwnerSource);
    // Written after the clearing, which would otherwise take the new owner row with it if its
    // table is among those emptied.
    writeOwner(c, chosen);
  });
  return changed;
}

// Names the till of a database that has no owner yet. Once one is stored, a call does nothing,
// even with other ids: changing tills is left to moveTo.
QCoro::Task<> TillOwnerRepository::adopt(qint64 organizationId, qint64 posTerminalId) {
  co_await m_db->waitForMigration();
  co_await m_db->run([organizationId, posTerminalId](db::Connection& c) {
    // A database that knows its till has every record named: the till is written with the
    // records stamped, in one transaction, and the triggers name every record after.
    if (readOwner(c)) return;
    c.transaction([&] {
      const TillOwner owner = named(c, organizationId, posTerminalId, std::nullopt);
      writeOwner(c, owner);
      stampUnnamed(c, owner);
    });
  });
}

QCoro::Task<std::optional<TillOwner>> TillOwnerRepository::owner() {
  co_await m_db->waitForMigration();
  co_return co_await m_db->run([](db::Connection& c) { return readOwner(c); });
}

// A preview for asking agreement: nothing is stamped or deleted, and the ids it returns are what
// moveTo later compares with `agreed`.
QCoro::Task<OtherTillRecords> TillOwnerRepository::recordsOfOtherTills(TillOwner chosen) {
  co_await m_db->waitForMigration();
  co_return co_await m_db->run([chosen](db::Connection& c) { return readOtherTills(c, chosen); });
}

}  // namespace kelvu
