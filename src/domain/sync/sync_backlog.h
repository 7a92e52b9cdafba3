#pragma once
// What this till holds that the back office does not have: the records it refused (kept here,
// marked, until a resend is taken) and what still waits for the next synchronisation. The
// screens read it to show refusals with their resend, and the organisation log-out to know
// what logging out would lose.

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/value_text.h"
#include "infrastructure/datasources/database.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

// How many uploads in a row may bring an answer that does not confirm a record (no usable id,
// or the record left out) before the record counts as not taken: it is then listed with the
// refused records, out of the periodic upload until a resend is confirmed.
inline constexpr int kUnconfirmedUploadsLimit = 3;

// A record the back office would not take, with its words for why (possibly empty).
struct RecordRefusal {
  QString id;
  QString reason;

  bool operator==(const RecordRefusal&) const = default;
  KELVU_VALUE_TEXT("RecordRefusal", id, reason)
};

// What the answer to an upload confirmed of the records that upload carried. Records it named
// that the upload did not carry are left as they are.
struct AnswersStored {
  // Given a usable id: stored, any refusal gone.
  QStringList confirmed;
  // Given a usable id while they had changed here meanwhile: they go again as they now are.
  QStringList changed;
  // Answered without a usable id, or left out: they go again, behind the others...
  QStringList unconfirmed;
  // ... or, the kUnconfirmedUploadsLimit-th time in a row, are listed as not taken.
  QStringList notTaken;

  bool operator==(const AnswersStored&) const = default;
  KELVU_VALUE_TEXT("AnswersStored", confirmed, changed, unconfirmed, notTaken)
};

struct RefusedClient {
  // Possibly deleted: the back office may have deleted the customer while this till still
  // held money for it.
  Client client;
  QString reason;
  // The customer's own ledger entries (top-ups, withdrawals) that did not reach the back office.
  double unsentAmount = 0.0;
  int unsentEntries = 0;
  // Its orders that wait for it: the back office knows a customer only by its id.
  QStringList heldOrders;
  // Not refused: the back office never confirmed it and may hold it (its answers left it
  // unconfirmed, with no reason then, or it failed it, with its answer as the reason).
  bool unconfirmed = false;

  bool operator==(const RefusedClient&) const = default;
  KELVU_VALUE_TEXT("RefusedClient", client, reason, unsentAmount, unsentEntries, heldOrders,
                   unconfirmed)
};

struct RefusedOrder {
  Order order;  // hidden ones included
  QString reason;
  bool unconfirmed = false;  // as for a customer

  bool operator==(const RefusedOrder&) const = default;
  KELVU_VALUE_TEXT("RefusedOrder", order, reason, unconfirmed)
};

struct RefusedShift {
  Session shift;
  QString cashierName;  // empty when the staff member has no user row
  QString reason;
  bool unconfirmed = false;

  bool operator==(const RefusedShift&) const = default;
  KELVU_VALUE_TEXT("RefusedShift", shift, cashierName, reason, unconfirmed)
};

// One record that is on this till only and that no synchronisation will send as it stands:
// the back office refused it, it waits for a refused customer, or the uploads cannot send it.
// A log-out loses it; the administrator sees it so before agreeing to that.
struct LostRecord {
  enum class Kind { order, customer, shift };
  enum class Cause {
    refused,          // the back office refused it (its words in `reason`)
    refusedCustomer,  // an order that waits for its refused customer
    noLines,          // an order without products: never sent
    noStart,          // a shift without its start: never sent
    notACashier,      // a shift of staff the back office does not know as a cashier
    waiting,          // nothing stops it: the next synchronisation of its own till sends it
  };
  Kind kind = Kind::order;
  Cause cause = Cause::refused;
  QString id;
  // Orders: when sold; shifts: when started (none when it has no start).
  std::optional<QDateTime> date;
  std::optional<QDateTime> end;  // shifts: when ended
  // Orders: the total; customers: their money on this till only (ledger entries not sent).
  double amount = 0.0;
  QString customer;  // orders: their customer's name; customers: the name
  QString staff;     // shifts: the cashier's name
  QString reason;    // the back office's words, possibly empty
  // Not refused: the back office never confirmed it and may hold it.
  bool unconfirmed = false;

  bool operator==(const LostRecord&) const = default;
  KELVU_VALUE_TEXT("LostRecord", kind, cause, id, date, end, amount, customer, staff, reason,
                   unconfirmed)
};

struct SyncBacklog {
  QList<RefusedClient> refusedClients;  // oldest first
  QList<RefusedOrder> refusedOrders;    // oldest first
  QList<RefusedShift> refusedShifts;    // oldest first
  // Orders and shifts that the uploads never send as they stand, oldest first.
  QList<LostRecord> unsendable;
  // What a log-out would lose, record by record: the refused customers, the orders waiting for
  // them, the refused orders and shifts, and the unsendable records.
  QList<LostRecord> losses;
  // Not refused and not on the back office yet: they go with the next synchronisations.
  qint64 waitingOrders = 0;
  qint64 waitingClients = 0;
  qint64 waitingEntries = 0;  // customers' own ledger entries
  qint64 waitingShifts = 0;   // open ones included: their end is still to go up

  bool hasRefusals() const {
    return !refusedClients.isEmpty() || !refusedOrders.isEmpty() || !refusedShifts.isEmpty();
  }
  // Nothing that a synchronisation could still send.
  bool nothingWaiting() const {
    return waitingOrders == 0 && waitingClients == 0 && waitingEntries == 0 && waitingShifts == 0;
  }
  qint64 waiting() const { return waitingOrders + waitingClients + waitingEntries + waitingShifts; }
  // Nothing made here is missing on the back office.
  bool isEmpty() const { return losses.isEmpty() && nothingWaiting(); }

  bool operator==(const SyncBacklog&) const = default;
  KELVU_VALUE_TEXT("SyncBacklog", refusedClients, refusedOrders, refusedShifts, unsendable,
                   losses, waitingOrders, waitingClients, waitingEntries, waitingShifts)
};

class ISyncBacklogRepository {
 public:
  using OnError = std::function<void(const LocalFailureException&)>;

  virtual ~ISyncBacklogRepository() = default;

  virtual QCoro::Task<SyncBacklog> getBacklog() = 0;
  // Follows every write to the customers, their ledger, the orders and the shifts.
  virtual db::Subscription watchBacklog(QObject* receiver,
                                        std::function<void(const SyncBacklog&)> onData,
                                        OnError onError = {}) = 0;
};

}  // namespace kelvu
