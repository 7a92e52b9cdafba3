/*
 * Works out what the terminal has not delivered to the back office. readBacklog sorts it into
 * records refused by the server, records the uploads cannot send as they stand, and counts of
 * those that simply wait; the first two groups also go into `losses`. readUnsent starts from those
 * losses and adds the waiting records one by one, skipping ids already listed. getBacklog reads
 * the backlog once, and watchBacklog delivers it to a callback. The SQL fragments are shared so
 * that the lists and the counts apply the same conditions.
 */
#include "infrastructure/sync/sync_backlog_repository.h"

#include <QSet>

#include "infrastructure/datasources/tables/table_support.h"

namespace kelvu {

namespace {

// Takes the first column of the first row, so the query must select its count first; no row counts
// as 0.
qint64 countOf(db::Connection& c, const QString& sql) {
  const auto row = c.selectOne(sql);
  return row && !row->isEmpty() ? row->first().toLongLong() : 0;
}

// The conditions of the uploads, over orders "o" and shifts "s" with their staff "m".
const QString kUnsentOrder = QStringLiteral("o.external_id IS NULL AND o.invalidated = 0");
// Refers to the alias "o", so a query that uses it must name its orders table that way.
const QString kHasLines =
    QStringLiteral("EXISTS (SELECT 1 FROM orders_products l WHERE l.order_id = o.id)");
// Both tests give true or false even when the left join finds no staff member, never NULL. That
// makes NOT (...) the exact opposite, so a shift is either sendable or listed as unsendable.
const QString kSendableShift =
    QStringLiteral("m.cashier_external_id IS NOT NULL AND s.start_session_time IS NOT NULL");
// Shifts "s" with their staff "m" and its cashier's name, where what follows holds.
const QString kShiftsWithStaff = QStringLiteral(
    "SELECT s.*, TRIM(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, '')) AS "
    "staff_name FROM sessions s LEFT JOIN staff_members m ON m.id = s.staff_id LEFT JOIN users u "
    "ON u.id = m.user_id WHERE ");
// The name of the customer "k" joined to an order.
const QString kCustomerName = QStringLiteral(
    "TRIM(COALESCE(k.first_name, '') || ' ' || COALESCE(k.last_name, '')) AS customer_name");

// Trimming matches kCustomerName: a customer with only a first name gets no trailing space, and
// one without names gives the empty text.
QString nameOf(const Client& client) {
  return (client.firstName + QLatin1Char(' ') + client.lastName).trimmed();
}

// The row must come from a query built on kShiftsWithStaff, which supplies staff_name. The reason
// and the unconfirmed flag are left to the caller, as they apply to refusals only.
LostRecord lostShift(const db::SqlRow& row, LostRecord::Cause cause) {
  LostRecord lost;
  lost.kind = LostRecord::Kind::shift;
  lost.cause = cause;
  lost.id = row.value(QStringLiteral("id")).toString();
  lost.date = db::OptionalReader<QDateTime>::read(row, QStringLiteral("start_session_time"));
  lost.end = db::OptionalReader<QDateTime>::read(row, QStringLiteral("end_session_time"));
  lost.staff = row.value(QStringLiteral("staff_name")).toString();
  return lost;
}

// The customer's name is passed in because the order does not carry it; callers take it from the
// joined row or from the client at hand.
LostRecord lostOrder(const Order& order, const QString& customer, LostRecord::Cause cause) {
  LostRecord lost;
  lost.kind = LostRecord::Kind::order;
  lost.cause = cause;
  lost.id = order.id;
  lost.date = order.date;
  lost.amount = order.totalPrice;
  lost.customer = customer;
  return lost;
}

}  // namespace

// `losses` is filled in a fixed order: refused customers, the orders they hold back, refused
// orders, refused shifts, then unsendable records. Within each query, rows go by time and then by
// id, so equal times still give a stable order.
SyncBacklog SyncBacklogRepository::readBacklog(db::Connection& c) {
  SyncBacklog backlog;
  const auto refusedClients =
      c.selectAs(QStringLiteral("SELECT * FROM clients WHERE refusal_reason IS NOT NULL "
                                "ORDER BY created_at ASC, id ASC"),
                 {}, [](const db::SqlRow& row) { return Client::fromRow(row); });
  // Collected apart, so that `losses` names all refused customers before the first held order.
  QList<LostRecord> held;
  for (const auto& client : refusedClients) {
    RefusedClient refused;
    refused.client = client;
    refused.reason = client.refusalReason.value_or(QString());
    // Reaching the limit is enough: the flag turns true at exactly kUnconfirmedUploadsLimit.
    refused.unconfirmed = client.unconfirmedUploads >= kUnconfirmedUploadsLimit;
    // Entries tied to an order are left out, since only the customer's own money is meant. Unsent
    // entries of 5 and 7 plus one of 3 that belongs to an order give n = 2 and total = 12.
    // COALESCE turns the sum over no entries into 0.
    const auto unsent = c.selectOne(
        QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(amount), 0.0) AS total FROM "
                       "client_transactions WHERE client_id = ? AND synced = 0 AND "
                       "order_id IS NULL"),
        {client.id});
    if (unsent) {
      refused.unsentEntries = unsent->value(QStringLiteral("n")).toInt();
      refused.unsentAmount = unsent->value(QStringLiteral("total")).toDouble();
    }
    // Only a customer the back office has no id for holds its orders back.
    if (client.externalId <= 0) {
      // The same customers are excluded from waitingOrders below, so an order held back here does
      // not also count as waiting.
      const auto orders = c.selectAs(
          QStringLiteral("SELECT * FROM orders WHERE client_id = ? AND external_id IS NULL AND "
                         "invalidated = 0 ORDER BY date ASC, id ASC"),
          {client.id}, [](const db::SqlRow& row) { return Order::fromRow(row); });
      for (const auto& order : orders) {
        refused.heldOrders << order.id;
        // A held order was not refused itself, so it takes over the customer's reason and
        // unconfirmed flag.
        LostRecord lost = lostOrder(order, nameOf(client), LostRecord::Cause::refusedCustomer);
        lost.reason = refused.reason;
        lost.unconfirmed = refused.unconfirmed;
        held.append(lost);
      }
    }
    backlog.refusedClients.append(refused);
    LostRecord lost;
    lost.kind = LostRecord::Kind::customer;
    lost.id = client.id;
    lost.date = client.createdAt;
    // The amount of a customer record is the unsent money without an order; held orders bring
    // their own amounts.
    lost.amount = refused.unsentAmount;
    lost.customer = nameOf(client);
    lost.reason = refused.reason;
    lost.unconfirmed = refused.unconfirmed;
    backlog.losses.append(lost);
  }
  backlog.losses.append(held);
  // The left join keeps orders without a customer; their customer_name comes out empty.
  const auto refusedOrders = c.select(
      QStringLiteral("SELECT o.*, ") + kCustomerName +
      QStringLiteral(" FROM orders o LEFT JOIN clients k ON k.id = o.client_id WHERE "
                     "o.invalidated = 1 ORDER BY o.date ASC, o.id ASC"));
  for (const auto& row : refusedOrders) {
    const Order order = Order::fromRow(row);
    const bool unconfirmed = order.unconfirmedUploads >= kUnconfirmedUploadsLimit;
    backlog.refusedOrders.append({order, order.refusalReason.value_or(QString()), unconfirmed});
    LostRecord lost = lostOrder(order, row.value(QStringLiteral("customer_name")).toString(),
                                LostRecord::Cause::refused);
    lost.reason = order.refusalReason.value_or(QString());
    lost.unconfirmed = unconfirmed;
    backlog.losses.append(lost);
  }
  // A refusal reason alone marks a shift as refused, whereas an order is marked by `invalidated`.
  for (const auto& row :
       c.select(kShiftsWithStaff + QStringLiteral("s.refusal_reason IS NOT NULL ORDER BY "
                                                  "s.start_session_time ASC, s.id ASC"))) {
    const Session shift = Session::fromRow(row);
    const RefusedShift refused{shift, row.value(QStringLiteral("staff_name")).toString(),
                               shift.refusalReason.value_or(QString()),
                               shift.unconfirmedUploads >= kUnconfirmedUploadsLimit};
    backlog.refusedShifts.append(refused);
    LostRecord lost = lostShift(row, LostRecord::Cause::refused);
    lost.reason = refused.reason;
    lost.unconfirmed = refused.unconfirmed;
    backlog.losses.append(lost);
  }

  // What the uploads can never send as it stands: an order without lines; a shift without its
  // start, or of staff the back office does not know as a cashier.
  for (const auto& row : c.select(
           QStringLiteral("SELECT o.*, ") + kCustomerName +
           QStringLiteral(" FROM orders o LEFT JOIN clients k ON k.id = o.client_id WHERE " ) +
           kUnsentOrder + QStringLiteral(" AND NOT ") + kHasLines +
           QStringLiteral(" ORDER BY o.date ASC, o.id ASC")))
    backlog.unsendable.append(lostOrder(Order::fromRow(row),
                                        row.value(QStringLiteral("customer_name")).toString(),
                                        LostRecord::Cause::noLines));
  for (const auto& row :
       c.select(kShiftsWithStaff +
                QStringLiteral("s.synced = 0 AND s.refusal_reason IS NULL AND NOT (") +
                kSendableShift +
                QStringLiteral(") ORDER BY s.start_session_time ASC, s.id ASC"))) {
    // A missing start is checked first, so a shift lacking both the start and a cashier id is
    // reported as noStart. Since the query admits only shifts that fail kSendableShift, one with a
    // start must lack the cashier id.
    backlog.unsendable.append(lostShift(row, row.value(QStringLiteral("start_session_time")).isNull()
                                                 ? LostRecord::Cause::noStart
                                                 : LostRecord::Cause::notACashier));
  }
  backlog.losses.append(backlog.unsendable);

  // The rows the uploads pick; orders that wait for a refused customer are counted with it.
  backlog.waitingOrders = countOf(
      c, QStringLiteral("SELECT COUNT(*) FROM orders o WHERE ") + kUnsentOrder +
             QStringLiteral(" AND ") + kHasLines +
             QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM clients k WHERE k.id = o.client_id "
                            "AND k.refusal_reason IS NOT NULL AND k.external_id <= 0)"));
  // A customer with several reasons to be sent counts once, because both conditions test the same
  // row.
  backlog.waitingClients =
      countOf(c, QStringLiteral("SELECT COUNT(*) FROM clients WHERE (external_id = 0 OR synced = "
                                "0) AND refusal_reason IS NULL"));
  // Entries of refused customers are left out; they are already counted in unsentEntries of the
  // refused customer.
  backlog.waitingEntries = countOf(
      c, QStringLiteral("SELECT COUNT(*) FROM client_transactions t JOIN clients k ON k.id = "
                        "t.client_id WHERE t.synced = 0 AND t.order_id IS NULL AND "
                        "k.refusal_reason IS NULL"));
  // A shift still open has not reached the back office as it will stand: its end is to come.
  backlog.waitingShifts = countOf(
      c, QStringLiteral("SELECT COUNT(*) FROM sessions s LEFT JOIN staff_members m ON m.id = "
                        "s.staff_id WHERE (s.synced = 0 OR s.end_session_time IS NULL) AND "
                        "s.refusal_reason IS NULL AND ") +
             kSendableShift);
  return backlog;
}

// Losses come first and keep their cause and reason; waiting orders, customers and shifts follow
// in that order.
QList<LostRecord> SyncBacklogRepository::readUnsent(db::Connection& c) {
  const SyncBacklog backlog = readBacklog(c);
  QList<LostRecord> unsent = backlog.losses;
  // One set serves orders, customers and shifts alike, so the check relies on ids being distinct
  // across the three kinds.
  QSet<QString> listed;
  for (const auto& lost : unsent) listed.insert(lost.id);
  // Skips what is already listed, which lets the queries below be broader than the backlog's
  // counts. A refused shift, for instance, is found again by its synced = 0 but keeps its entry as
  // refused.
  auto waiting = [&](LostRecord lost) {
    if (listed.contains(lost.id)) return;
    lost.cause = LostRecord::Cause::waiting;
    listed.insert(lost.id);
    unsent.append(lost);
  };
  // There is no test for lines or for a refused customer here: such orders are already in the
  // losses and drop out in `waiting`.
  for (const auto& row :
       c.select(QStringLiteral("SELECT o.*, ") + kCustomerName +
                QStringLiteral(" FROM orders o LEFT JOIN clients k ON k.id = o.client_id WHERE ") +
                kUnsentOrder + QStringLiteral(" ORDER BY o.date ASC, o.id ASC")))
    waiting(lostOrder(Order::fromRow(row), row.value(QStringLiteral("customer_name")).toString(),
                      LostRecord::Cause::waiting));
  // A customer with money of its own not sent is not on the back office as it stands either.
  const auto customers = c.select(QStringLiteral(
      "SELECT k.*, (SELECT COALESCE(SUM(t.amount), 0.0) FROM client_transactions t WHERE "
      "t.client_id = k.id AND t.synced = 0 AND t.order_id IS NULL) AS unsent_amount FROM clients "
      "k WHERE k.external_id = 0 OR k.synced = 0 OR EXISTS (SELECT 1 FROM client_transactions t "
      "WHERE t.client_id = k.id AND t.synced = 0 AND t.order_id IS NULL) ORDER BY k.created_at "
      "ASC, k.id ASC"));
  // A customer can appear with an amount of 0, when the record itself is unsent but no entry is.
  for (const auto& row : customers) {
    const Client client = Client::fromRow(row);
    LostRecord lost;
    lost.kind = LostRecord::Kind::customer;
    lost.id = client.id;
    lost.date = client.createdAt;
    lost.amount = row.value(QStringLiteral("unsent_amount")).toDouble();
    lost.customer = nameOf(client);
    waiting(lost);
  }
  // Open shifts are included even when synced, because their end is still to be sent.
  for (const auto& row :
       c.select(kShiftsWithStaff + QStringLiteral("s.synced = 0 OR s.end_session_time IS NULL "
                                                  "ORDER BY s.start_session_time ASC, s.id ASC")))
    waiting(lostShift(row, LostRecord::Cause::waiting));
  return unsent;
}

// The migration must be over before the queries run, since they need the tables and columns in
// their current form.
QCoro::Task<SyncBacklog> SyncBacklogRepository::getBacklog() {
  co_await m_db->waitForMigration();
  co_return co_await m_db->run([](db::Connection& c) { return readBacklog(c); });
}

// The list names the tables that readBacklog's queries read, including orders_products for the
// line test and users for the staff names. A table added to those queries must be added here too,
// or its changes would not be watched.
db::Subscription SyncBacklogRepository::watchBacklog(QObject* receiver,
                                                     std::function<void(const SyncBacklog&)> onData,
                                                     OnError onError) {
  return m_db->watch<SyncBacklog>(
      {QStringLiteral("clients"), QStringLiteral("client_transactions"), QStringLiteral("orders"),
       QStringLiteral("orders_products"), QStringLiteral("sessions"),
       QStringLiteral("staff_members"), QStringLiteral("users")},
      [](db::Connection& c) { return readBacklog(c); }, receiver, std::move(onData),
      std::move(onError));
}

}  // namespace kelvu
