// ctest-label: integration
// How one synchronisation takes the back office's answers beyond taking or refusing a record:
// a refusal of the request itself, a refused shift, answers that give a record no usable id,
// leave it out or name records the upload did not carry, the answers for each ledger entry,
// and a request too large.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

#include "domain/sync/sync_backlog.h"
#include "generated/messages.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/sync_harness.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

class SyncAnswersTest : public ::testing::Test {
 protected:
  SyncAnswersTest() { S::load(QStringLiteral("en")); }
  NetworkResult<SyncOutcome> sync() { return h.sync(); }
  SyncBacklog backlog() { return await(appInjector().get<ISyncBacklogRepository>()->getBacklog()); }
  int uploads() {
    return h.server.countOf(FakeEndpoint::ordersUpload) +
           h.server.countOf(FakeEndpoint::customersUpload) +
           h.server.countOf(FakeEndpoint::shiftsUpload);
  }
  // Nothing is marked refused here.
  void expectNothingRefused() {
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders WHERE invalidated = 1 OR refusal_reason IS NOT "
                      "NULL"),
              0);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM clients WHERE refusal_reason IS NOT NULL"), 0);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM sessions WHERE refusal_reason IS NOT NULL"), 0);
    EXPECT_FALSE(backlog().hasRefusals());
  }
  // A record of this kind made here: an order, a customer, or a shift of the cashier.
  QString add(FakeRecord kind, int n) {
    switch (kind) {
      case FakeRecord::order:
        return h.addOrder(1, 100 - n);
      case FakeRecord::customer:
        return h.addCustomer(QStringLiteral("C%1").arg(n));
      default:
        return h.addShift(200 - n, true);
    }
  }
  // The record is here with the back office's id, as it was sent.
  bool taken(FakeRecord kind, const QString& record) {
    switch (kind) {
      case FakeRecord::order:
        return h.count("SELECT COUNT(*) FROM orders WHERE id = ? AND external_id > 0", {record});
      case FakeRecord::customer:
        return h.count("SELECT COUNT(*) FROM clients WHERE id = ? AND external_id > 0 AND synced",
                       {record});
      default:
        return h.count("SELECT COUNT(*) FROM sessions WHERE id = ? AND synced", {record});
    }
  }
  // "Send again" on the record.
  NetworkResult<Unit> resend(FakeRecord kind, const QString& record) {
    auto repository = h.repository();
    switch (kind) {
      case FakeRecord::order:
        return await(repository->resendOrder(record, SyncHarness::kPosId), 60s);
      case FakeRecord::customer:
        return await(repository->resendClient(record, SyncHarness::kPosId), 60s);
      default:
        return await(repository->resendShift(record, SyncHarness::kPosId), 60s);
    }
  }
  // How the backlog lists the record: not at all, or with its reason and whether it was never
  // confirmed (rather than refused).
  struct Listed {
    QString reason;
    bool unconfirmed = false;
  };
  std::optional<Listed> listed(const QString& record) {
    const auto b = backlog();
    for (const auto& o : b.refusedOrders)
      if (o.order.id == record) return Listed{o.reason, o.unconfirmed};
    for (const auto& k : b.refusedClients)
      if (k.client.id == record) return Listed{k.reason, k.unconfirmed};
    for (const auto& s : b.refusedShifts)
      if (s.shift.id == record) return Listed{s.reason, s.unconfirmed};
    return std::nullopt;
  }
  static QStringList told(const SyncOutcome& outcome) {
    return outcome.refusedOrders + outcome.refusedClients + outcome.refusedShifts;
  }
  SyncHarness h;
};

TEST_F(SyncAnswersTest, ARefusalOfTheRequestItselfMarksNothingAndTheRecordsGoOnceItEnds) {
  QStringList orders, customers;
  for (int i = 0; i < 16; ++i) orders << h.addOrder(1, 100 - i);
  for (int i = 0; i < 12; ++i) customers << h.addCustomer(QStringLiteral("C%1").arg(i));
  const QString shift = h.addShift(100, true);
  h.server.refuseUploadsWith = QStringLiteral("POS terminal is blocked");
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    h.server.clearRequests();
    const auto refused = sync();
    // A failed pass, in the back office's words; the rest of the pass still ran.
    ASSERT_TRUE(refused.hasError());
    EXPECT_EQ(
        refused.error().message(),
        BadRequestException(QJsonObject{{"detail", "POS terminal is blocked"}}, 400).message());
    EXPECT_EQ(h.server.countOf(FakeEndpoint::checkUpdates), 1);
    // A few requests find it out, however many records wait: not one per record.
    EXPECT_LE(h.server.countOf(FakeEndpoint::ordersUpload), 2);
    EXPECT_LE(h.server.countOf(FakeEndpoint::customersUpload), 2);
    EXPECT_LE(h.server.countOf(FakeEndpoint::shiftsUpload), 3);
    expectNothingRefused();
  }
  h.server.refuseUploadsWith.reset();
  const auto taken = sync();
  ASSERT_TRUE(taken.isOk()) << taken.error().message().toStdString();
  auto& org = h.server.organization();
  for (const auto& id : orders) {
    ASSERT_TRUE(org.orders.contains(id));
    EXPECT_EQ(org.orders[id].receipts, 1);
  }
  for (const auto& id : customers) EXPECT_EQ(org.customerByOfflineId(id)->receipts, 1);
  EXPECT_TRUE(org.shifts.contains(shift));
  EXPECT_TRUE(backlog().isEmpty());
}

// A refusal that names nobody, while the back office takes other requests, is the record's.
TEST_F(SyncAnswersTest, ALoneRecordRefusedWithoutItsNameIsMarkedOnceTheServerTakesRequests) {
  h.server.refusalWording = FakeRefusal::detailObject;
  const QString bad = h.addOrder(1, 50);
  h.server.refuseOrder = [&](const QString& id) { return id == bad; };
  const auto first = sync();
  ASSERT_TRUE(first.isOk()) << first.error().message().toStdString();
  EXPECT_EQ(first->refusedOrders, QStringList{bad});
  EXPECT_EQ(h.scalar("SELECT refusal_reason FROM orders WHERE id = ?", {bad}).toString(),
            "Order validation failed");
  EXPECT_LE(h.server.countOf(FakeEndpoint::ordersUpload), 3);
}

TEST_F(SyncAnswersTest, ARefusedShiftIsKeptMarkedAndListedAndThePassesGoOn) {
  const QString refused = h.addShift(300, true);
  // Ended, so that nothing waits once it is there (an open shift's end is still to come).
  const QString fine = h.addShift(100, true);
  h.server.refuseShift = [&](const QString& id) { return id == refused; };
  LogCapture log;
  const auto pass = sync();
  ASSERT_TRUE(pass.isOk()) << pass.error().message().toStdString();
  EXPECT_EQ(pass->refusedShifts, QStringList{refused});
  EXPECT_TRUE(log.contains(refused));
  auto& org = h.server.organization();
  EXPECT_TRUE(org.shifts.contains(fine));
  EXPECT_FALSE(org.shifts.contains(refused));
  EXPECT_EQ(h.scalar("SELECT refusal_reason FROM sessions WHERE id = ?", {refused}).toString(),
            "Shift validation failed");
  const auto seen = backlog();
  ASSERT_EQ(seen.refusedShifts.size(), 1);
  EXPECT_EQ(seen.refusedShifts[0].shift.id, refused);
  EXPECT_EQ(seen.refusedShifts[0].cashierName, "Ann Lee");
  EXPECT_EQ(seen.refusedShifts[0].reason, "Shift validation failed");
  EXPECT_EQ(seen.waitingShifts, 0) << "refused, not waiting";
  // The next pass succeeds and sends it no more.
  const int before = h.server.countOf(FakeEndpoint::shiftsUpload);
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(h.server.countOf(FakeEndpoint::shiftsUpload), before);

  // Sent again: refused, it stays marked; taken, the mark goes and it is there once.
  auto resend = [&] { return await(h.repository()->resendShift(refused, SyncHarness::kPosId), 60s); };
  ASSERT_TRUE(resend().hasError());
  EXPECT_EQ(backlog().refusedShifts.size(), 1);
  h.server.refuseShift = nullptr;
  ASSERT_TRUE(resend().isOk());
  EXPECT_TRUE(org.shifts.contains(refused));
  EXPECT_TRUE(h.scalar("SELECT refusal_reason FROM sessions WHERE id = ?", {refused}).isNull());
  EXPECT_TRUE(backlog().isEmpty());
  S::load(QStringLiteral("en"));
  EXPECT_EQ(await(h.repository()->resendShift("nothing", SyncHarness::kPosId)).error().message(),
            S::current().shiftNotFound());
}

// One rule for every record: an answer that gives it no usable id, or leaves it out, is no
// success for it. It goes again, behind the others, and after a few such answers is listed as
// not taken, with its resend; the passes succeed meanwhile.
struct Unconfirmed {
  const char* name;
  FakeRecord kind;
  std::optional<QJsonValue> id;  // none: left out of the answer
};
void PrintTo(const Unconfirmed& c, std::ostream* os) { *os << c.name; }

class SyncUnconfirmedTest : public SyncAnswersTest,
                            public ::testing::WithParamInterface<Unconfirmed> {};

TEST_P(SyncUnconfirmedTest, IsTriedAgainThenListedAsNotTakenAndSentAgainOnRequest) {
  const Unconfirmed c = GetParam();
  const QString record = add(c.kind, 0);
  QString waitingOrder;
  if (c.kind == FakeRecord::customer) waitingOrder = h.sell(record, {{1, 10.0}});
  bool answersIt = false;
  h.server.idInAnswer = [&](FakeRecord kind, const QString& id) -> std::optional<QJsonValue> {
    if (answersIt || kind != c.kind || id != record || !c.id) return std::nullopt;
    return *c.id;
  };
  h.server.leaveOutOfAnswer = [&](FakeRecord kind, const QString& id) {
    return !answersIt && kind == c.kind && id == record && !c.id;
  };
  // Listed as not taken: without words, as never confirmed.
  auto notTaken = [&] {
    const auto seen = listed(record);
    return seen && seen->unconfirmed && seen->reason.isEmpty();
  };
  for (int pass = 1; pass <= kUnconfirmedUploadsLimit; ++pass) {
    SCOPED_TRACE(pass);
    const auto outcome = sync();
    ASSERT_TRUE(outcome.isOk()) << outcome.error().message().toStdString();
    EXPECT_FALSE(taken(c.kind, record)) << "not taken without its id";
    const bool last = pass == kUnconfirmedUploadsLimit;
    EXPECT_EQ(notTaken(), last);
    EXPECT_EQ(told(*outcome).contains(record), last) << "told as the pass that listed it ends";
  }
  if (!waitingOrder.isEmpty()) {
    EXPECT_FALSE(h.server.organization().orders.contains(waitingOrder));
    EXPECT_EQ(backlog().refusedClients.value(0).heldOrders, QStringList{waitingOrder});
  }
  // Listed, it waits for its resend: the next pass does not send it.
  const int before = uploads();
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(uploads(), before);
  // Sent again while the answers still leave it unconfirmed: not taken, and said so.
  ASSERT_TRUE(resend(c.kind, record).hasError());
  EXPECT_TRUE(notTaken());
  answersIt = true;
  const auto sent = resend(c.kind, record);
  ASSERT_TRUE(sent.isOk()) << sent.error().message().toStdString();
  EXPECT_TRUE(taken(c.kind, record));
  ASSERT_TRUE(sync().isOk());
  EXPECT_TRUE(backlog().isEmpty());
  if (!waitingOrder.isEmpty()) EXPECT_TRUE(h.server.organization().orders.contains(waitingOrder));
}

INSTANTIATE_TEST_SUITE_P(
    EveryRecordAndForm, SyncUnconfirmedTest,
    ::testing::Values(
        Unconfirmed{"OrderWithoutId", FakeRecord::order, QJsonValue(QJsonValue::Undefined)},
        Unconfirmed{"OrderWithIdZero", FakeRecord::order, QJsonValue(0)},
        Unconfirmed{"OrderLeftOut", FakeRecord::order, std::nullopt},
        Unconfirmed{"CustomerWithoutId", FakeRecord::customer, QJsonValue(QJsonValue::Undefined)},
        Unconfirmed{"CustomerWithIdNull", FakeRecord::customer, QJsonValue(QJsonValue::Null)},
        Unconfirmed{"CustomerLeftOut", FakeRecord::customer, std::nullopt},
        Unconfirmed{"ShiftWithIdZero", FakeRecord::shift, QJsonValue(0)},
        Unconfirmed{"ShiftLeftOut", FakeRecord::shift, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// One record that the back office keeps failing while it takes everything else (a conflict, a
// server error only that record causes, a record too large alone): the rest of every pass goes
// on (the other records, the update check, the downloads, the other uploads), each pass fails
// with the back office's answer until, after a few, the record is listed as not taken with that
// answer and told once; it then waits for "Send again".
struct Failing {
  FakeRecord kind;
  int status;
};
void PrintTo(const Failing& c, std::ostream* os) {
  const char* kinds[] = {"order", "customer", "entry", "shift"};
  *os << kinds[int(c.kind)] << ' ' << c.status;
}

class SyncFailingRecordTest : public SyncAnswersTest,
                              public ::testing::WithParamInterface<Failing> {};

TEST_P(SyncFailingRecordTest, IsListedWithTheAnswerAfterAFewPassesAndHoldsNothingElseBack) {
  const Failing c = GetParam();
  const QString words =
      c.status == 409
          ? BadRequestException(QJsonObject{{"detail", "Duplicate record"}}, 409).message()
          : BadRequestException(std::nullopt, c.status).message();
  // Sixteen records of its kind, the failing one among them, and one of each other kind.
  QStringList records;
  for (int i = 0; i < 16; ++i) records << add(c.kind, i);
  const QString bad = records[5];
  QMap<FakeRecord, QString> others;
  for (const auto kind : {FakeRecord::order, FakeRecord::customer, FakeRecord::shift})
    if (kind != c.kind) others.insert(kind, add(kind, 20));
  // A sale waits for a customer the back office does not hold.
  const QString waiting = c.kind == FakeRecord::customer ? h.sell(bad, {{1, 10.0}}) : QString();
  bool fails = true;
  int status = c.status;
  h.server.failRecord = [&](FakeRecord kind, const QString& id) -> std::optional<int> {
    if (fails && kind == c.kind && id == bad) return status;
    return std::nullopt;
  };
  // The catalogue changes on the back office meanwhile.
  auto& org = h.server.organization();
  org.products[0].name = QStringLiteral("Renamed on the back office");
  org.products[0].updatedAt = QDateTime::currentDateTime().addSecs(60);

  for (int pass = 1; pass <= kUnconfirmedUploadsLimit; ++pass) {
    SCOPED_TRACE(pass);
    const int uploadsBefore = uploads();
    const SyncOutcome outcome = h.pass();
    const bool last = pass == kUnconfirmedUploadsLimit;
    if (last)
      EXPECT_FALSE(outcome.failed()) << outcome.failure->message().toStdString();
    else
      EXPECT_EQ(outcome.failed() ? outcome.failure->message() : QString(), words);
    EXPECT_FALSE(taken(c.kind, bad));
    const auto seen = listed(bad);
    EXPECT_EQ(bool(seen), last);
    if (seen) {
      EXPECT_EQ(seen->reason, words);
      // Failed, not refused: the back office may hold it.
      EXPECT_TRUE(seen->unconfirmed);
    }
    EXPECT_EQ(told(outcome), last ? QStringList{bad} : QStringList{});
    // Everything else went, once, and the rest of the pass ran.
    for (const auto& id : records)
      if (id != bad) EXPECT_TRUE(taken(c.kind, id)) << id.toStdString();
    for (const auto& [kind, id] : others.asKeyValueRange())
      EXPECT_TRUE(taken(kind, id)) << id.toStdString();
    EXPECT_EQ(h.server.countOf(FakeEndpoint::checkUpdates), pass);
    EXPECT_EQ(h.scalar("SELECT name FROM products WHERE id = ?", {org.products[0].id}).toString(),
              org.products[0].name);
    // Found in halves, and no fewer records went at a time for the one too large alone.
    EXPECT_LE(uploads() - uploadsBefore, pass == 1 ? 12 : 5);
  }
  for (const auto& id : org.orders.keys()) EXPECT_EQ(org.orders[id].receipts, 1);
  EXPECT_FALSE(org.orders.contains(bad));
  EXPECT_FALSE(org.shifts.contains(bad));
  EXPECT_FALSE(org.customerByOfflineId(bad));
  if (!waiting.isEmpty()) {
    EXPECT_FALSE(org.orders.contains(waiting));
    EXPECT_EQ(backlog().refusedClients.value(0).heldOrders, QStringList{waiting});
  }

  // Listed, it is sent no more and told no more.
  const int before = uploads();
  const SyncOutcome next = h.pass();
  EXPECT_FALSE(next.failed());
  EXPECT_TRUE(told(next).isEmpty());
  EXPECT_EQ(uploads(), before);
  // "Send again" while the back office still fails it: it stays listed; once it takes it, the
  // record and what waited for it go.
  const auto refused = resend(c.kind, bad);
  ASSERT_TRUE(refused.hasError());
  EXPECT_EQ(refused.error().message(), words);
  EXPECT_TRUE(listed(bad));
  // Sent again and failed for another reason: a sale's listing, and so its receipt, tells the
  // latest failure, not the first.
  if (c.kind == FakeRecord::order) {
    status = c.status == 500 ? 409 : 500;
    const auto again = resend(c.kind, bad);
    ASSERT_TRUE(again.hasError());
    EXPECT_NE(again.error().message(), words);
    ASSERT_TRUE(listed(bad));
    EXPECT_EQ(listed(bad)->reason, again.error().message());
    EXPECT_TRUE(listed(bad)->unconfirmed);
  }
  fails = false;
  const auto sent = resend(c.kind, bad);
  ASSERT_TRUE(sent.isOk()) << sent.error().message().toStdString();
  EXPECT_TRUE(taken(c.kind, bad));
  ASSERT_TRUE(sync().isOk());
  EXPECT_TRUE(backlog().isEmpty());
  if (!waiting.isEmpty()) EXPECT_TRUE(org.orders.contains(waiting));
}

std::vector<Failing> everyFailingRecord() {
  std::vector<Failing> cases;
  for (const auto kind : {FakeRecord::order, FakeRecord::customer, FakeRecord::shift})
    for (const int status : {409, 500, 413}) cases.push_back({kind, status});
  return cases;
}

std::string failingName(const ::testing::TestParamInfo<Failing>& info) {
  const char* kinds[] = {"Order", "Customer", "Entry", "Shift"};
  return std::string(kinds[int(info.param.kind)]) + std::to_string(info.param.status);
}

INSTANTIATE_TEST_SUITE_P(EveryRecordAndAnswer, SyncFailingRecordTest,
                         ::testing::ValuesIn(everyFailingRecord()), failingName);

// A back office that answers every upload so fails the passes and marks nothing: no record is
// the cause. One that fails every upload with records in it while it takes an empty one looks,
// with each record failed alone, like records that all fail: one record at most counts a pass,
// so that a few passes do not list them all.
TEST_F(SyncAnswersTest, ABackOfficeFailingEveryUploadFailsThePassesAndListsNothing) {
  struct Case {
    int status;
    bool emptyTaken;
  };
  for (const auto& c : {Case{409, false}, Case{500, false}, Case{413, false}, Case{409, true},
                        Case{500, true}, Case{413, true}}) {
    SCOPED_TRACE(testing::Message() << c.status << (c.emptyTaken ? " but an empty upload" : ""));
    h.server.clearFaults();
    FakeFault fault{FakeReply::text("<h1>Error</h1>", "text/html", c.status)};
    if (c.emptyTaken)
      fault.when = [](const FakeRequest& r) { return !r.json().toArray().isEmpty(); };
    h.server.addFault(FakeEndpoint::ordersUpload, fault);
    QStringList orders;
    for (int i = 0; i < 3; ++i) orders << h.addOrder(1, 50 - i);
    for (int pass = 1; pass <= kUnconfirmedUploadsLimit + 1; ++pass) {
      const auto failed = sync();
      ASSERT_TRUE(failed.hasError());
      EXPECT_EQ(failed.error().message(), BadRequestException(std::nullopt, c.status).message());
      EXPECT_LE(h.count("SELECT SUM(unconfirmed_uploads) FROM orders"), c.emptyTaken ? pass : 0);
    }
    h.server.clearFaults();
    ASSERT_TRUE(sync().isOk());
    for (const auto& id : orders)
      EXPECT_TRUE(taken(FakeRecord::order, id) || listed(id)) << id.toStdString();
    EXPECT_LE(backlog().refusedOrders.size(), c.emptyTaken ? 1 : 0);
    for (const auto& refused : backlog().refusedOrders)
      ASSERT_TRUE(resend(FakeRecord::order, refused.order.id).isOk());
  }
}

// A back office, or a gateway before it, that says it is unavailable for every upload holding
// records while it takes an empty one: that is no answer about any record. Every pass fails,
// told as the back office unavailable, counts nothing against a record, lists none and leaves
// the time of the last synchronisation; once it is well, everything goes up once.
TEST_F(SyncAnswersTest, AnUnavailableBackOfficeCountsAgainstNoRecordAndTakesEverythingOnceWell) {
  struct Case {
    int status;
    const char* retryAfter;  // none when null
  };
  for (const auto& c : {Case{502, nullptr}, Case{503, nullptr}, Case{504, nullptr}, Case{502, "30"},
                        Case{503, "120"}, Case{504, "Wed, 21 Oct 2037 07:28:00 GMT"}}) {
    SCOPED_TRACE(testing::Message() << c.status << (c.retryAfter ? " with Retry-After" : ""));
    h.server.clearFaults();
    FakeReply unavailable =
        FakeReply::text("<html><body><h1>Unavailable</h1></body></html>", "text/html", c.status);
    if (c.retryAfter)
      unavailable.headers.append({QByteArray("Retry-After"), QByteArray(c.retryAfter)});
    const auto withRecords = [](const FakeRequest& r) { return !r.json().toArray().isEmpty(); };
    for (const auto& upload :
         {FakeEndpoint::ordersUpload, FakeEndpoint::customersUpload, FakeEndpoint::shiftsUpload})
      h.server.addFault(upload, {unavailable, 0ms, false, -1, withRecords});
    QStringList orders, customers, shifts;
    for (int i = 0; i < 3; ++i) {
      orders << h.addOrder(1, 50 - i);
      customers << h.addCustomer(QStringLiteral("U%1").arg(i));
      shifts << h.addShift(300 - i, true);
    }
    const auto lastSync = h.api.peek(StorageKeys::lastSyncDate);
    for (int pass = 1; pass <= 3 * kUnconfirmedUploadsLimit; ++pass) {
      SCOPED_TRACE(pass);
      const SyncOutcome outcome = h.pass();
      ASSERT_TRUE(outcome.failed());
      EXPECT_EQ(outcome.failure->message(), S::current().statusUnavailable(c.status));
      EXPECT_TRUE(told(outcome).isEmpty());
      EXPECT_EQ(h.count("SELECT (SELECT SUM(unconfirmed_uploads) FROM orders) + (SELECT "
                        "SUM(unconfirmed_uploads) FROM clients) + (SELECT "
                        "SUM(unconfirmed_uploads) FROM sessions)"),
                0);
      expectNothingRefused();
      EXPECT_EQ(h.api.peek(StorageKeys::lastSyncDate), lastSync);
    }
    h.server.clearFaults();
    const auto well = sync();
    ASSERT_TRUE(well.isOk()) << well.error().message().toStdString();
    auto& org = h.server.organization();
    for (const auto& id : orders) EXPECT_EQ(org.orders.value(id).receipts, 1) << id.toStdString();
    for (const auto& id : customers) {
      ASSERT_TRUE(org.customerByOfflineId(id)) << id.toStdString();
      EXPECT_EQ(org.customerByOfflineId(id)->receipts, 1);
    }
    for (const auto& id : shifts) EXPECT_EQ(org.shifts.value(id).receipts, 1) << id.toStdString();
    EXPECT_TRUE(backlog().isEmpty());
  }
}

TEST_F(SyncAnswersTest, OnlyTheLedgerEntriesTheAnswerConfirmsCountAsSent) {
  const QString customer = h.addCustomer("Rustam");
  h.topUp(customer, 30.0);
  h.topUp(customer, 20.0);
  h.topUp(customer, 5.0);
  const auto entries = await(h.data.db->run([&](db::Connection& c) {
    return c.select("SELECT id FROM client_transactions WHERE client_id = ? ORDER BY amount DESC",
                    {customer});
  }));
  ASSERT_EQ(entries.size(), 3);
  const QString confirmed = entries[0].value("id").toString();
  const QString withoutId = entries[1].value("id").toString();
  const QString leftOut = entries[2].value("id").toString();
  bool answersAll = false;
  h.server.idInAnswer = [&](FakeRecord kind, const QString& id) -> std::optional<QJsonValue> {
    if (answersAll || kind != FakeRecord::entry || id != withoutId) return std::nullopt;
    return QJsonValue(QJsonValue::Null);
  };
  h.server.leaveOutOfAnswer = [&](FakeRecord kind, const QString& id) {
    return !answersAll && kind == FakeRecord::entry && id == leftOut;
  };
  ASSERT_TRUE(sync().isOk());
  auto synced = [&](const QString& entry) {
    return h.count("SELECT synced FROM client_transactions WHERE id = ?", {entry});
  };
  EXPECT_EQ(synced(confirmed), 1);
  EXPECT_EQ(synced(withoutId), 0);
  EXPECT_EQ(synced(leftOut), 0);
  // The customer has its id, and goes again with the two entries not confirmed.
  auto* remote = h.server.organization().customerByOfflineId(customer);
  ASSERT_TRUE(remote);
  EXPECT_EQ(h.count("SELECT external_id FROM clients WHERE id = ?", {customer}), remote->id);
  answersAll = true;
  ASSERT_TRUE(sync().isOk());
  const auto last = h.server.requestsTo(FakeEndpoint::customersUpload).last().json().toArray();
  ASSERT_EQ(last.size(), 1);
  EXPECT_EQ(last[0].toObject().value("balance_history").toArray().size(), 2);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM client_transactions WHERE synced = 0"), 0);
  EXPECT_EQ(h.count("SELECT synced FROM clients WHERE id = ?", {customer}), 1);
  EXPECT_EQ(remote->history.size(), 3) << "each entry once there";
  EXPECT_EQ(remote->balance(), 55.0);
}

TEST_F(SyncAnswersTest, AnAnswerNamingRecordsTheUploadDidNotCarryChangesNothingOfThem) {
  // An order, a customer and a shift the back office refused: marked here, not sent again.
  const QString order = h.addOrder(1, 90);
  const QString customer = h.addCustomer("Refused");
  const QString shift = h.addShift(200, true);
  h.server.refuseOrder = [&](const QString& id) { return id == order; };
  h.server.refuseCustomer = [&](const QString& id) { return id == customer; };
  h.server.refuseShift = [&](const QString& id) { return id == shift; };
  ASSERT_TRUE(sync().isOk());
  ASSERT_EQ(backlog().refusedOrders.size() + backlog().refusedClients.size() +
                backlog().refusedShifts.size(),
            3u);
  // Later answers also name them, as if they had been taken.
  h.addOrder(1, 10);
  h.addCustomer("Fine");
  h.addShift(50, false);
  h.server.answerAlsoFor = [&](FakeRecord kind) {
    switch (kind) {
      case FakeRecord::order:
        return QJsonArray{QJsonObject{{"id", 9001}, {"offline_id", order}}};
      case FakeRecord::customer:
        return QJsonArray{QJsonObject{{"id", 9002}, {"offline_id", customer}, {"barcode_id", "X"}}};
      case FakeRecord::shift:
        return QJsonArray{QJsonObject{{"id", 9003}, {"offline_id", shift}}};
      default:
        return QJsonArray{};
    }
  };
  LogCapture log;
  ASSERT_TRUE(sync().isOk());
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders WHERE id = ? AND invalidated = 1 AND "
                    "external_id IS NULL AND refusal_reason = 'Order validation failed'",
                    {order}),
            1);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM clients WHERE id = ? AND external_id = 0 AND "
                    "refusal_reason = 'Client validation failed' AND synced = 0",
                    {customer}),
            1);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM sessions WHERE id = ? AND synced = 0 AND "
                    "refusal_reason = 'Shift validation failed'",
                    {shift}),
            1);
  EXPECT_EQ(backlog().refusedOrders.size() + backlog().refusedClients.size() +
                backlog().refusedShifts.size(),
            3u);
  for (const auto& id : {order, customer, shift})
    EXPECT_TRUE(log.contains(id)) << "logged as not sent";
}

TEST_F(SyncAnswersTest, ACustomerUploadTooLargeOrFailingHoldsBackNoOtherSale) {
  QStringList customers, orders;
  for (int i = 0; i < 25; ++i) customers << h.addCustomer(QStringLiteral("C%1").arg(i));
  for (int i = 0; i < 5; ++i) orders << h.addOrder(1, 60 - i);
  h.server.maxRecordsPerUpload = 20;
  const auto pass = sync();
  ASSERT_TRUE(pass.isOk()) << pass.error().message().toStdString();
  auto& org = h.server.organization();
  for (const auto& id : customers) {
    ASSERT_TRUE(org.customerByOfflineId(id));
    EXPECT_EQ(org.customerByOfflineId(id)->receipts, 1);
  }
  for (const auto& id : orders) EXPECT_TRUE(org.orders.contains(id));
  // Too large at once: in halves.
  EXPECT_EQ(h.server.countOf(FakeEndpoint::customersUpload), 3);

  // The customers' upload fails: the sales of no customer, and of customers the server knows,
  // still go, and the pass fails with the customers' failure once it has done the rest.
  const QString late = h.addCustomer("Late");
  const QString known = customers[3];
  const QString plain = h.addOrder(1, 5);
  const QString toKnown = h.sell(known, {{1, 15.0}});
  const QString toLate = h.sell(late, {{1, 25.0}});
  h.server.addFault(FakeEndpoint::customersUpload, {FakeReply::detail(500, "Server error")});
  const auto failed = sync();
  h.server.clearFaults();
  ASSERT_TRUE(failed.hasError());
  EXPECT_EQ(failed.error().message(),
            BadRequestException(QJsonObject{{"detail", "Server error"}}, 500).message());
  EXPECT_TRUE(org.orders.contains(plain));
  EXPECT_TRUE(org.orders.contains(toKnown));
  EXPECT_FALSE(org.orders.contains(toLate)) << "waits for its customer";
  EXPECT_EQ(h.server.countOf(FakeEndpoint::checkUpdates), 2);
  ASSERT_TRUE(sync().isOk());
  EXPECT_TRUE(org.orders.contains(toLate));
  EXPECT_EQ(org.orders[toLate].body.value("client_id").toInteger(),
            org.customerByOfflineId(late)->id);
}

TEST_F(SyncAnswersTest, WhatTheServerSaysIsToldAsWords) {
  const QByteArray page = "<html><body><h1>Error</h1></body></html>";
  struct Case {
    FakeReply reply;
    QString (*told)();
  } cases[] = {
      // A failing server's error page is not shown: the status is.
      {FakeReply::text(page, "text/html", 500),
       [] { return S::current().statusServerFailed(500); }},
      // Unavailable, whatever page a gateway shows; its own words, when it has any, marked.
      {FakeReply::text(page, "text/html", 502), [] { return S::current().statusUnavailable(502); }},
      {FakeReply::text("", "text/plain", 504), [] { return S::current().statusUnavailable(504); }},
      {FakeReply::detail(503, "Maintenance until 14:00"),
       [] {
         return S::current().statusUnavailable(503) + QStringLiteral(". ") +
                S::current().serverSaid(QStringLiteral("Maintenance until 14:00"));
       }},
  };
  for (const char* language : {"en", "ru"}) {
    S::load(QString::fromLatin1(language));
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << language << ' ' << c.reply.status);
      h.server.addFault(FakeEndpoint::checkUpdates, {c.reply, 0ms, false, 1});
      const auto failed = sync();
      ASSERT_TRUE(failed.hasError());
      EXPECT_EQ(failed.error().message(), c.told());
    }
  }
  S::load(QStringLiteral("en"));
}

}  // namespace
