// ctest-label: integration
// A hundred synchronisations against a back office that fails, stalls, cuts connections, sends
// broken bodies and expires the token at random (fixed seed), while orders, customers, top-ups
// and shifts are made between and during the passes. Once the faults stop, two more passes must
// leave every order, customer, ledger entry and shift on the server exactly once, and nothing
// missing here; and no token or PIN may have reached the log.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>
#include <iostream>

#include "application/auth/cashier_session.h"
#include "application/clients_list_sync/clients_list_sync_bloc.h"
#include "application/sync/sync_bloc.h"
#include "core/logging.h"
#include "generated/messages.h"
#include "domain/organizations/i_organizations_remote_repository.h"
#include "infrastructure/clients/clients_dao.h"
#include "infrastructure/organizations/organization_local_repository.h"
#include "infrastructure/products/products_dao.h"
#include "infrastructure/products/products_repository.h"
#include "infrastructure/sessions/user_sessions_local_repository.h"
#include "infrastructure/staff/staff_repository.h"
#include "domain/sync/sync_backlog.h"
#include "infrastructure/orders/order_dao.h"
#include "infrastructure/datasources/migrations/schema_migrations.h"
#include "infrastructure/sync/sync_gate.h"
#include "infrastructure/sync/sync_repository.h"
#include "infrastructure/sync/till_wipe.h"
#include "infrastructure/terminal/terminal_repository_impl.h"
#include "support/async.h"
#include "support/first_download_rig.h"
#include "support/sync_harness.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

enum class Fault { none, refused, stalled, cut, malformed, truncated };

TEST(SyncSoak, AHundredPassesThroughFaultsLoseAndDoubleNothing) {
  LogCapture log;
  SyncHarness h;
  h.api.config.receiveTimeout = 1s;  // read when the services make their clients
  const QString pin = QStringLiteral("4321");
  h.scalar("UPDATE staff_members SET password = ?", {pin});
  QRandomGenerator rng(20240607);

  bool faultsOn = true;
  Fault current = Fault::none;
  int faults = 0, expiries = 0;
  // The first fault draws what happens to the request; the others read the draw.
  auto draw = [&](const FakeRequest& r) {
    current = Fault::none;
    if (!faultsOn || r.path.contains("/account/")) return false;
    if (rng.bounded(100) < 3) {
      h.server.expireAccessTokens();
      ++expiries;
    }
    if (rng.bounded(100) < 15) {
      current = static_cast<Fault>(1 + rng.bounded(5));
      ++faults;
    }
    return current == Fault::refused;
  };
  auto is = [&](Fault f) { return [&current, f](const FakeRequest&) { return current == f; }; };
  h.server.addFault("/api/", {FakeReply::detail(503, "Busy"), 0ms, false, -1, draw});
  h.server.addFault("/api/", {std::nullopt, 1500ms, false, -1, is(Fault::stalled)});
  h.server.addFault("/api/", {std::nullopt, 0ms, true, -1, is(Fault::cut)});
  h.server.addFault("/api/", {FakeReply::text("{\"results\": [", "application/json"), 0ms, false,
                              -1, is(Fault::malformed)});
  h.server.addFault("/api/", {std::nullopt, 0ms, false, -1, is(Fault::truncated), true});

  QStringList customers, shifts;
  QList<QString> openShifts;
  int orders = 0, topUps = 0, edits = 0;
  auto act = [&] {
    switch (rng.bounded(6)) {
      case 0:
        customers << h.addCustomer(QStringLiteral("C%1").arg(customers.size()));
        break;
      case 1:
        if (!customers.isEmpty()) {
          h.topUp(customers[rng.bounded(customers.size())], 5.0 * (1 + rng.bounded(20)));
          ++topUps;
        }
        break;
      case 2:
        if (!customers.isEmpty()) {
          const QString id = customers[rng.bounded(customers.size())];
          auto row = await(h.clients()->getClientById(id));
          row->lastName = QStringLiteral("Edited %1").arg(++edits);
          await(h.clients()->updateClient(*row));
        }
        break;
      case 3:
        if (openShifts.isEmpty() || rng.bounded(2)) {
          openShifts << h.addShift(60, false);
          shifts << openShifts.last();
        } else {
          h.closeShift(openShifts.takeFirst());
        }
        break;
      default: {
        std::optional<QString> customer;
        if (!customers.isEmpty() && rng.bounded(3) == 0)
          customer = customers[rng.bounded(customers.size())];
        h.addOrder(1 + rng.bounded(3), 0, customer);
        ++orders;
      }
    }
  };

  auto bloc = std::make_shared<SyncBloc>(h.repository(), h.api.settings,
                                         appInjector().get<IOrganizationsLocalRepository>());
  int passes = 0, failed = 0;
  auto pass = [&] {
    bool started = false;
    auto c = QObject::connect(bloc.get(), &BlocBase::stateChanged,
                              [&] { started = started || bloc->isSyncing(); });
    bloc->add(sync_event::TimerStarted{SyncHarness::kPosId, true, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return started; }, 10s));
    // Made while the pass is on its way (not during the last two, which must leave nothing).
    if (faultsOn)
      for (int i = rng.bounded(3); i > 0; --i) act();
    ASSERT_TRUE(waitUntil([&] { return !bloc->isSyncing(); }, 30s));
    QObject::disconnect(c);
    ++passes;
    failed += bloc->stopAppUsage() ? 1 : 0;
  };

  for (int i = 0; i < 100; ++i) {
    for (int j = rng.bounded(4); j > 0; --j) act();
    pass();
  }
  faultsOn = false;
  pass();
  pass();
  ASSERT_FALSE(bloc->stopAppUsage()) << bloc->failureMessage().toStdString();
  bloc->close();

  auto& org = h.server.organization();
  // Orders: every one accepted here and held once there.
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders WHERE external_id IS NULL OR external_id < 1"), 0);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders"), orders);
  EXPECT_EQ(org.orders.size(), orders);
  for (const auto& id : org.orders.keys())
    EXPECT_EQ(h.count("SELECT external_id FROM orders WHERE id = ?", {id}), org.orders[id].id);
  // Customers and their ledgers: each once there, with the same entries and the same balance.
  int onServer = 0, entries = 0;
  for (const auto& c : org.customers) onServer += c.offlineId ? 1 : 0;
  EXPECT_EQ(onServer, customers.size());
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM clients WHERE synced = 0 OR external_id < 1"), 0);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM client_transactions WHERE synced = 0"), 0);
  for (const auto& id : customers) {
    const auto* remote = org.customerByOfflineId(id);
    ASSERT_TRUE(remote) << id.toStdString();
    QSet<QString> remoteEntries;
    for (const auto& e : remote->history) remoteEntries.insert(e.offlineId);
    EXPECT_EQ(remoteEntries.size(), remote->history.size()) << "no entry twice";
    const auto rows = await(h.data.db->run([&](db::Connection& c) {
      return c.select(
          "SELECT id FROM client_transactions WHERE client_id = ? AND description != "
          "'Balance sync from backend'",
          {id});
    }));
    EXPECT_EQ(rows.size(), remote->history.size());
    for (const auto& row : rows) EXPECT_TRUE(remoteEntries.contains(row.value("id").toString()));
    entries += rows.size();
    EXPECT_NEAR(h.scalar("SELECT SUM(amount) FROM client_transactions WHERE client_id = ?", {id})
                    .toDouble(),
                remote->balance(), 1e-6);
    EXPECT_EQ(h.scalar("SELECT last_name FROM clients WHERE id = ?", {id}).toString(),
              remote->lastName);
  }
  // Shifts: each there with its end as it stands here.
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM sessions WHERE synced = 0"), 0);
  EXPECT_EQ(org.shifts.size(), shifts.size());
  for (const auto& id : shifts) {
    ASSERT_TRUE(org.shifts.contains(id));
    EXPECT_EQ(org.shifts[id].body.value("finished_at").isNull(), openShifts.contains(id));
  }
  // Nothing secret was logged.
  EXPECT_FALSE(log.contains("eyJ")) << "a token in the log";
  EXPECT_FALSE(log.contains("\"" + pin + "\"")) << "a PIN in the log";

  std::cout << "soak: " << passes << " passes (" << failed << " failed), " << faults << " faults, "
            << expiries << " token expiries; " << orders << " orders, " << customers.size()
            << " customers, " << entries << " ledger entries (" << topUps << " top-ups), " << edits
            << " edits, " << shifts.size() << " shifts\n";
}

// The model-based test: a seeded random run of what a till does (sales with and without
// customers, paid in cash, from the balance or on debt; refunds, also while their order is on
// its way; customers made here or downloaded, edited from a stale form and topped up; "Sync
// Clients"; periodic passes; resends of refused records; signing in again with its first
// download; cashiers logging in and out, sessions the back office ends, the network clock
// failing meanwhile), on a till that an earlier version may have left with records stored
// without an id, while the back office fails (500s, closed connections, answers lost after it
// applied the request, stalls past the time-out), refuses records it will not take (orders,
// customers and shifts, in every wording, naming them or not), refuses every request for a few
// passes (the terminal blocked), says for a few passes that it or a gateway before it is
// unavailable (502, 503, 504, with a Retry-After or not) for every upload holding records while
// it takes an empty one, finds requests too large, answers records without their id or
// with 0, leaves records out of its answers or names records the request did not carry, deletes
// customers the till still holds money for, and answers are held back while the till goes on.
// A pass that met no fault must succeed and leave nothing it could send behind; no pass may
// spend more than a bounded number of requests; a pass never marks refused what the back
// office took or would take, and no answer marks a record its request did not carry. After
// the faults stop and passes settle, the till and the back office must agree on everything,
// and whatever the back office refused must be marked here and listed for the cashier. Some
// records the back office answers with a conflict (409), a server error (500) or as too large
// (413) for good: no pass may be held behind one (the rest of it goes on), each is listed with
// that answer after a few passes, every refusal is told once however its pass ends, and no
// token refresh goes out while the stored token is still honoured.
// KELVU_SYNC_MODEL_SEED picks the first seed (fixed otherwise) and KELVU_SYNC_MODEL_RUNS the
// number of seeds run one after the other; a failure prints the seed and the steps.

enum class Trouble {
  none,
  error500,
  closed,
  lost,
  stalled,
  held,
  noId,
  leftOut,
  strangers,
  unavailable
};

// What the answers of a stranger (a record the request did not carry) give it: ids no real
// answer ever gives, so that any record holding one was marked by such an answer.
constexpr qint64 kStrangerIds = 7000000;
// The most uploads one pass may send: each upload's search and its question whether the back
// office takes requests at all.
constexpr int kMaxUploadsPerPass = 3 * (SyncRepository::kSearchRequests + 2);

struct ModelCustomer {
  QString id;
  QString lastName;
  int ownEntries = 0;  // top-ups made here
  Client form;         // the row as the customer form last loaded it
  bool fromServer = false;
  // Ledger entries the back office held when this till took the customer over.
  qsizetype entriesBefore = 0;
};

struct ModelOrder {
  QString id;
  std::optional<QString> customer;
  bool refunded = false;
};

// What the runs met, summed over the seeds.
struct Tally {
  int passes = 0, failedPasses = 0, blocks = 0, tooLarge = 0, refusedShifts = 0, notTaken = 0;
  int noIdAnswers = 0, leftOutAnswers = 0, strangerAnswers = 0, olderVersions = 0;
  int mostUploads = 0;
  // Spells of passes the back office was unavailable for uploads holding records, the passes
  // they met, and the answers they gave.
  int unavailableSpells = 0, unavailablePasses = 0, unavailableAnswers = 0;
  // Log-outs: asked for, done, refused by the wipe, and the records lost as agreed.
  int logOuts = 0, wipes = 0, wipesRefused = 0, lostAsAgreed = 0;
  // Access tokens the back office stopped honouring, and refreshes it failed (5xx or cut).
  int expiries = 0, refreshFaults = 0;
  // Answers of records the back office fails for good (409, 500, 413), records so failed, and
  // those listed with such an answer; refusals told; refreshes, and passes that met a 401.
  QMap<int, int> failingAnswers;
  int failingRecords = 0, listedFailing = 0, told = 0, refreshes = 0, passesWith401 = 0;

  void addFailing(const Tally& t) {
    for (auto it = t.failingAnswers.begin(); it != t.failingAnswers.end(); ++it)
      failingAnswers[it.key()] += it.value();
    failingRecords += t.failingRecords;
    listedFailing += t.listedFailing;
    told += t.told;
    refreshes += t.refreshes;
    passesWith401 += t.passesWith401;
  }

  void add(const Tally& t) {
    passes += t.passes;
    failedPasses += t.failedPasses;
    blocks += t.blocks;
    tooLarge += t.tooLarge;
    refusedShifts += t.refusedShifts;
    notTaken += t.notTaken;
    noIdAnswers += t.noIdAnswers;
    leftOutAnswers += t.leftOutAnswers;
    strangerAnswers += t.strangerAnswers;
    olderVersions += t.olderVersions;
    mostUploads = std::max(mostUploads, t.mostUploads);
    unavailableSpells += t.unavailableSpells;
    unavailablePasses += t.unavailablePasses;
    unavailableAnswers += t.unavailableAnswers;
    logOuts += t.logOuts;
    wipes += t.wipes;
    wipesRefused += t.wipesRefused;
    lostAsAgreed += t.lostAsAgreed;
    expiries += t.expiries;
    refreshFaults += t.refreshFaults;
    addFailing(t);
  }
};

// The network time as the terminal's clock tells it, but for a failure now and then while the
// step under way allows one.
class FlakyNetworkClock : public NetworkClock {
 public:
  explicit FlakyNetworkClock(std::function<bool()> fails) : m_fails(std::move(fails)) {}
  QCoro::Task<QDateTime> now() override {
    if (m_fails()) throw NetworkTimeException(QStringLiteral("No answer from the time server"));
    co_return QDateTime::currentDateTime();
  }

 private:
  std::function<bool()> m_fails;
};

// The shift store, telling when the till has stored the back office's confirmation of a
// shift's end.
class ConfirmationsHeard : public UserSessionsLocalRepository {
 public:
  ConfirmationsHeard(std::shared_ptr<AppDatabase> db, std::shared_ptr<NetworkClock> clock,
                     std::function<void(const QString&)> endConfirmed)
      : UserSessionsLocalRepository(std::move(db), std::move(clock)),
        m_endConfirmed(std::move(endConfirmed)) {}
  QCoro::Task<AnswersStored> storeUploadAnswers(QList<SyncedSessionsEntity> answers,
                                                QList<Session> sent) override {
    const AnswersStored stored =
        co_await UserSessionsLocalRepository::storeUploadAnswers(answers, sent);
    for (const auto& shift : sent)
      if (shift.endSessionTime && stored.confirmed.contains(shift.id)) m_endConfirmed(shift.id);
    co_return stored;
  }

 private:
  std::function<void(const QString&)> m_endConfirmed;
};

// What the till's sessions met, over the seeds.
struct SessionTally {
  int logIns = 0, logOuts = 0, endedByTheBackOffice = 0, shiftsLeft = 0, endsWaitingForTime = 0;
};
SessionTally& sessionTally() {
  static SessionTally tally;
  return tally;
}

class SyncModel {
 public:
  explicit SyncModel(quint32 seed)
      : rng(seed), seed(seed), failingDraws(~seed), unavailableDraws(seed ^ 0x5bd1e995u) {}

  void install();
  void run(int steps);
  void settle();
  void check();

  QRandomGenerator rng;
  quint32 seed;
  QStringList log;
  // The longest run of passes that met no fault and still left something it could send.
  int stuckMax = 0;
  int cleanPasses = 0;
  int refusals = 0;
  Tally tally;

 private:
  void step(bool duringPass);
  void sale();
  void refund();
  void newCustomer();
  void edit();
  void topUp();
  void shift();
  // A shift of the session cashier, just started here: refused or never confirmed there now
  // and then.
  void newShift(const QString& id, qint64 staffId);
  void syncClients();
  void deleteThere();
  void resend();
  // Gives false when the answer did not come in time.
  enum class Kind { order, customer, shift };
  bool resendOne(Kind kind, const QString& id);
  // A till an earlier version left: records it stored -1 (or 0) for, never to go up again, until
  // the upgrade puts them back.
  void olderVersionRows();
  // Records the back office fails for good (409, 500, 413) until it is put right.
  void installFailing();
  // Now and then a new record is one of them.
  void maybeFailing(const QString& id);
  // Whether a record may be listed with the back office's words: it refused it, or answered it
  // alone with a failure.
  bool mayBeListed(const QString& id) const {
    return everBad.contains(id) || failedAlone.contains(id);
  }
  // What the request under way meets: a refresh while the stored token is still honoured, a 401,
  // the answer of a record failed for good, a failure of a record sent alone.
  void noteAnswer(const FakeRequest& r);
  // After a pass: it told each record it listed, once, however it ended; and, when it met no
  // fault, it went on past the records failed for good and failed, if at all, with their answer.
  void checkTold(const SyncBacklog& before, const SyncOutcome& outcome);
  void checkWentOn(qsizetype requestsBefore, const SyncOutcome& outcome);
  // At the end: every record still failed for good is listed with its answer, and no refresh
  // went out while the stored token was still honoured.
  void checkFailing(const SyncBacklog& backlog);
  // The records failed for good that are here and not listed, by themselves or with the refused
  // customer they wait for.
  QStringList failingNotListed(const SyncBacklog& backlog);
  int failingPending();
  // After a pass: nothing refused in words that the back office took or would take, nothing
  // listed as not taken that no answer left unconfirmed, no refusal cleared by a pass.
  void checkMarks(const SyncBacklog& before);
  // The request the fault drew for, read for the hooks of the answers.
  void readRequest(const FakeRequest& r);
  void settlePass();
  void adoptDownloaded();
  bool usable(const QString& customerId);
  FakeCustomer* remoteOf(const QString& customerId);
  qint64 leftBehind();
  void pass(bool faults);
  void signInAgain();
  // The administrator logs the till out: SYNC ALL MY DATA, then, when nothing could still be
  // sent, agrees to lose what the dialog names (or, now and then, to a list that misses one),
  // and the till is wiped.
  void logOut();
  // The log-out pressed while a pass waits for an answer: the wipe waits for that pass.
  void logOutDuringPass();
  // After a wipe: every record made here that was not agreed to be lost is on the back office
  // as it stood here; then the till signs in again and starts over.
  void wiped(const QSet<QString>& agreed);
  QSet<QString> lossesNamed();
  void draw(const FakeRequest& r);
  // Now and then, on a till whose answers are often flawed, the back office never confirms a
  // new record; says whether it does so for this one.
  bool unconfirmedThere(const QString& id);
  void say(const QString& what) { log << what; }
  template <typename T>
  const T& pick(const QList<T>& list) {
    return list[rng.bounded(int(list.size()))];
  }

  SyncHarness h;
  bool faults = false;
  Trouble current = Trouble::none;
  std::function<void()> release;
  QList<ModelCustomer> customers;
  QList<ModelOrder> orders;
  QStringList shifts;
  QStringList openShifts;
  // Shifts of the salesman: never sent.
  QStringList stranded;
  static constexpr qint64 kSalesman = 4;
  QList<std::shared_ptr<ClientsListSyncBloc>> downloads;
  int passes = 0;
  // What the back office will not take while listed; and everything it ever refused.
  QSet<QString> badOrders, badCustomers, badShifts, everBad;
  // What the back office takes but never confirms in its answers, until it is put right.
  QSet<QString> neverConfirmed;
  QSet<QString> deletedThere;
  QSet<QString> idLostByAnEarlierVersion;
  bool troubled = false;  // a fault met the pass under way
  bool resending = false;  // a resend waits for its answer: nothing is held back then
  bool slow = false;       // the last pass timed out though no fault was drawn
  int stuckRun = 0;
  int blockedPasses = 0;  // passes still to come that the back office refuses whole
  // Passes still to come, after the one under way, that the back office is unavailable for every
  // upload holding records, and how it says so; drawn apart, so that a seed without such a
  // spell runs as it did.
  int unavailablePasses = 0;
  bool unavailable = false;
  int unavailableStatus = 503;
  bool unavailableRetryAfter = false;
  bool unavailableMet = false;  // the pass under way met it
  QRandomGenerator unavailableDraws;
  // The request under way: what it carries, whose ledger entries it carries, and the records
  // its answer names besides them.
  QSet<QString> carried;
  QHash<QString, QString> entryOwner;
  QJsonArray strangers;
  QJsonValue noIdValue;
  quint32 leftOutSalt = 0;
  // The records answers left unconfirmed, by how many answers did.
  QHash<QString, int> unconfirmedAnswers;
  bool lessConfirmed = false;  // an answer of the pass under way did not confirm a record
  bool lastPassFailed = false;
  int failedAfterFaults = 0;  // passes in a row that failed since the faults stopped

  int answerFlaws = 2;  // how often answers confirm less (a 4 % band of draws each)
  QSet<QString> listedNotTaken;
  int failedRun = 0;  // the longest run of failed passes once the faults had stopped
  QHash<QString, int> failing;  // records failed for good, with the status of their answer
  QSet<QString> failedAlone;
  // Records a resend of which failed without an answer that the back office took none of it:
  // it may hold them.
  QSet<QString> resentUnanswered;
  QRandomGenerator failingDraws;
  int needlessRefreshes = 0;
  bool met401 = false;
  bool lastPassOk = false;
  qint64 requests = 0;
  qint64 lastRefresh = -2;
  // A log-out started during a pass, and what it agreed to lose.
  std::optional<QCoro::Task<TillWipeOutcome>> wiping;
  QSet<QString> wipingAgreed;
  // What the back office held from before the last wipe: no longer this till's.
  QSet<QString> ordersBeforeWipe;
  qsizetype shiftsBeforeWipe = 0;

  // Who works the till, and the shifts it leaves. A cashier logs in by PIN, logs out, or the
  // back office ends the account's session (its refresh token refused) and the till signs in
  // again, each through the program's own code; the network clock fails now and then. Only the
  // session cashier's shift may stay open: every shift left ends, here and there, at the moment
  // it was left, and its end goes up once.
  void installSessions();
  void cashierSession();
  void logInCashier(qint64 staffId);
  void endCashierSession(const char* why);
  void backOfficeEndsTheSession();
  // After a first download: the account's cashier has the till.
  void accountTookTheTill();
  // Once the faults stopped, a cashier logs in: the till moves on whatever it left.
  void settleSessions();
  // The till moved on at `at`: every shift open before, but those of `keptStaff`, was left,
  // marked with that moment (a moment at or after it when the program took it itself); those
  // ended since did so at their moment.
  void sessionsLeft(const QDateTime& at, const std::optional<QDateTime>& moment,
                    std::optional<qint64> keptStaff = {});
  void onlyTheSessionsShiftOpen();
  void checkSessions();
  std::shared_ptr<IUserSessionsLocalRepository> shiftStore();

  std::shared_ptr<NetworkClock> sessionClock;
  bool clockTrouble = false;  // the network clock may fail during the step under way
  int clockFailures = 0;
  std::optional<qint64> sessionCashier;
  QDateTime lastLook;  // when the shifts were last read
  QHash<QString, qint64> shiftStaff;
  // The shifts the till left, by the moment it left them; those not ended yet.
  QHash<QString, QDateTime> leftMoments;
  QSet<QString> pendingEnds;
  // When the till stored the back office's confirmation of each shift's end.
  QHash<QString, std::chrono::steady_clock::time_point> endConfirmedAt;
  int navigations = 0, navigationsSeen = 0, endedSessions = 0;
};

void SyncModel::install() {
  h.api.config.receiveTimeout = 400ms;  // read when the services make their clients
  h.server.route("GET", QStringLiteral("/v1.0/account/"), [](const FakeRequest&) {
    return FakeReply::json(QJsonObject{{"id", 1001},
                                       {"first_name", "Dilnoza"},
                                       {"last_name", "Karimova"},
                                       {"date_joined", "2024-03-01T09:00:00Z"}});
  });
  auto is = [this](Trouble t) { return [this, t](const FakeRequest&) { return current == t; }; };
  // The first fault draws what happens to the request; the others read the draw.
  h.server.addFault("/api/", {FakeReply::detail(500, "Server error"), 0ms, false, -1,
                              [this](const FakeRequest& r) {
                                draw(r);
                                noteAnswer(r);
                                return current == Trouble::error500;
                              }});
  h.server.addFault("/api/", {std::nullopt, 0ms, true, -1, is(Trouble::closed)});
  h.server.addFault("/api/", {std::nullopt, 0ms, false, -1, is(Trouble::lost), true});
  h.server.addFault("/api/", {std::nullopt, 700ms, false, -1, is(Trouble::stalled)});
  h.server.addFault("/api/", {std::nullopt, 0ms, false, -1, is(Trouble::held), false,
                              [this](std::function<void()> send) { release = std::move(send); }});
  for (const int status : {502, 503, 504})
    for (const bool retryAfter : {false, true}) {
      FakeReply reply = FakeReply::text("<html><body><h1>Service Unavailable</h1></body></html>",
                                        "text/html", status);
      if (retryAfter) reply.headers.append({QByteArray("Retry-After"), QByteArray("60")});
      h.server.addFault("/api/",
                        {reply, 0ms, false, -1, [this, status, retryAfter](const FakeRequest&) {
                           return current == Trouble::unavailable && unavailableStatus == status &&
                                  unavailableRetryAfter == retryAfter;
                         }});
    }
  // Answers that do not confirm a record are counted against its customer for its entries.
  auto unconfirmed = [this](FakeRecord kind, const QString& id) {
    ++unconfirmedAnswers[kind == FakeRecord::entry ? entryOwner.value(id) : id];
    lessConfirmed = true;
  };
  h.server.idInAnswer = [this, unconfirmed](FakeRecord kind,
                                            const QString& id) -> std::optional<QJsonValue> {
    if (neverConfirmed.contains(id)) {
      unconfirmed(kind, id);
      return QJsonValue(0);
    }
    if (current != Trouble::noId) return std::nullopt;
    unconfirmed(kind, id);
    return noIdValue;
  };
  h.server.leaveOutOfAnswer = [this, unconfirmed](FakeRecord kind, const QString& id) {
    if (current != Trouble::leftOut || (qHash(id) ^ leftOutSalt) % 2 == 0) return false;
    unconfirmed(kind, id);
    return true;
  };
  h.server.answerAlsoFor = [this](FakeRecord kind) {
    return current == Trouble::strangers && kind != FakeRecord::entry ? strangers : QJsonArray{};
  };
  h.server.refuseOrder = [this](const QString& id) { return badOrders.contains(id); };
  h.server.refuseCustomer = [this](const QString& id) { return badCustomers.contains(id); };
  h.server.refuseShift = [this](const QString& id) { return badShifts.contains(id); };
  // The back office keeps its refresh tokens. One that replaced them would spend the one a
  // refresh carried even when a busy machine gave up waiting for the answer; the next refresh
  // would then be refused, rightly ending the session, which here only faults may not do.
  h.server.answerRefreshWithAccessOnly = true;
  h.server.refuseDeletedCustomers = rng.bounded(2) == 0;
  h.data.addStaff(kSalesman, QStringLiteral("Sam"), std::nullopt);
  installFailing();
  // On some tills the back office's answers confirm less far more often.
  answerFlaws = rng.bounded(4) == 0 ? 5 : 2;
  say(QStringLiteral("the back office %1 money for customers it deleted")
          .arg(h.server.refuseDeletedCustomers ? "refuses" : "takes"));
}

void SyncModel::readRequest(const FakeRequest& r) {
  carried.clear();
  entryOwner.clear();
  for (const auto& value : r.json().toArray()) {
    const auto record = value.toObject();
    const QString id = record.value("offline_id").toString();
    carried.insert(id);
    for (const auto& entry : record.value("balance_history").toArray())
      entryOwner.insert(entry.toObject().value("offline_id").toString(), id);
  }
}

void SyncModel::draw(const FakeRequest& r) {
  current = Trouble::none;
  const bool upload = r.method == "POST";
  // How a refusal is worded, if this upload meets one.
  if (upload) {
    h.server.refusalWording = static_cast<FakeRefusal>(rng.bounded(4));
    readRequest(r);
  }
  ++requests;
  if (!faults) return;
  if (r.path.contains(QLatin1String("/account/token-refresh/"))) {
    lastRefresh = requests;
    // The back office or the way to it fails the refresh: the session must hold.
    const int roll = rng.bounded(100);
    if (roll < 20)
      current = Trouble::error500;
    else if (roll < 35)
      current = Trouble::closed;
    if (current == Trouble::none) return;
    troubled = true;
    ++tally.refreshFaults;
    say(QStringLiteral("  server: the refresh meets %1").arg(int(current)));
    return;
  }
  if (r.path.contains("/account/")) return;
  // Never the request repeated right after a refresh: a back office does not refuse the token it
  // has just given.
  if (rng.bounded(100) < 4 && requests > lastRefresh + 1) {
    h.server.expireAccessTokens();
    ++tally.expiries;
    say(QStringLiteral("  server: the access token is no longer honoured"));
  }
  const int roll = rng.bounded(100);
  if (roll < 5)
    current = Trouble::error500;
  else if (roll < 9)
    current = Trouble::closed;
  else if (roll < 15 && upload)
    current = Trouble::lost;
  else if (roll < 18)
    current = Trouble::stalled;
  else if (roll < 45 && upload && !resending)
    current = Trouble::held;
  else if (roll >= 96 && upload)
    current = Trouble::strangers;
  else if (roll >= 96 - 4 * answerFlaws && upload)
    current = roll % 2 ? Trouble::noId : Trouble::leftOut;
  // Unavailable for what holds records, whatever else was drawn for it.
  if (unavailable && upload && !carried.isEmpty()) {
    current = Trouble::unavailable;
    unavailableMet = true;
    ++tally.unavailableAnswers;
  }
  if (current == Trouble::noId) ++tally.noIdAnswers;
  if (current == Trouble::leftOut) ++tally.leftOutAnswers;
  if (current == Trouble::strangers) ++tally.strangerAnswers;
  if (current == Trouble::noId) {
    const QJsonValue forms[] = {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null),
                                QJsonValue(0)};
    noIdValue = forms[rng.bounded(3)];
  }
  leftOutSalt = rng.generate();
  if (current == Trouble::strangers) {
    // Records of the same kind the request did not carry, as if they had been taken.
    QStringList others;
    if (r.path.contains(FakeEndpoint::ordersUpload))
      for (const auto& o : orders) others << o.id;
    else if (r.path.contains(FakeEndpoint::customersUpload))
      for (const auto& c : customers) others << c.id;
    else
      others = shifts;
    strangers = {};
    for (int i = 0; i < 2 && !others.isEmpty(); ++i) {
      const QString id = others.takeAt(rng.bounded(int(others.size())));
      if (carried.contains(id)) continue;
      strangers.append(QJsonObject{{"id", kStrangerIds + rng.bounded(1000)},
                                   {"offline_id", id},
                                   {"barcode_id", "STRANGER"}});
    }
  }
  // An answer that confirms less, or names more, is no failure of the pass.
  troubled = troubled ||
             (current != Trouble::none && current != Trouble::noId && current != Trouble::leftOut &&
              current != Trouble::strangers && current != Trouble::unavailable);
  if (current != Trouble::none)
    say(QStringLiteral("  server: %1 %2")
            .arg(int(current))
            .arg(r.path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty)));
}

void SyncModel::run(int steps) {
  install();
  installSessions();
  if (rng.bounded(2)) olderVersionRows();
  faults = true;
  for (int i = 0; i < steps; ++i) step(false);
}

void SyncModel::olderVersionRows() {
  for (int i = 0; i < 3; ++i) {
    const QString id = h.addCustomer(QStringLiteral("Old%1").arg(i));
    customers.append({id, QStringLiteral("Soak"), 0, *await(h.clients()->getClientById(id))});
    orders.append({h.sell(id, {{1, 10.0 * (i + 1)}}), id, false});
    orders.append({h.sell(std::nullopt, {{1, 5.0 * (i + 1)}}), std::nullopt, false});
  }
  pass(false);
  // Taken by the back office, but stored as an earlier version stored an answer without an id.
  const auto lost = await(h.data.db->run([](db::Connection& c) {
    const auto lostIds = c.select("SELECT id FROM clients WHERE external_id > 0 LIMIT 2");
    for (const auto& row : lostIds)
      c.execute("UPDATE clients SET external_id = -1 WHERE id = ?", {row.value("id")});
    const int clients = int(lostIds.size());
    c.execute("UPDATE orders SET external_id = -1 WHERE rowid IN (SELECT rowid FROM orders WHERE "
              "external_id > 0 AND client_id IS NULL LIMIT 2)");
    const int minus = c.changes();
    c.execute("UPDATE orders SET external_id = 0 WHERE rowid IN (SELECT rowid FROM orders WHERE "
              "external_id > 0 AND client_id IS NULL LIMIT 1)");
    const int zero = c.changes();
    // The upgrade from the last version that stored such records.
    db::onUpgrade(c, 14, db::kSchemaVersion);
    QStringList customers;
    for (const auto& row : lostIds) customers << row.value("id").toString();
    return std::pair(clients + minus + zero, customers);
  }));
  for (const auto& id : lost.second) idLostByAnEarlierVersion.insert(id);
  say(QStringLiteral("an earlier version had left %1 records without their id").arg(lost.first));
  ++tally.olderVersions;
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM clients WHERE external_id < 0"), 0);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders WHERE external_id <= 0"), 0);
}

void SyncModel::step(bool duringPass) {
  adoptDownloaded();
  if (duringPass && !wiping && rng.bounded(12) == 0) return logOutDuringPass();
  const int roll = rng.bounded(duringPass ? 90 : 120);
  if (roll < 20)
    sale();
  else if (roll < 30)
    refund();
  else if (roll < 40)
    newCustomer();
  else if (roll < 48)
    edit();
  else if (roll < 58)
    topUp();
  else if (roll < 66)
    shift();
  else if (roll < 72)
    syncClients();
  else if (roll < 90)
    duringPass ? sale() : pass(true);
  else if (roll < 97)
    pass(true);
  else if (roll < 102)
    deleteThere();
  else if (roll < 109)
    resend();
  else if (roll < 112)
    signInAgain();
  else
    logOut();
}

bool SyncModel::usable(const QString& customerId) {
  // Deleted customers are in no list of the till: nobody sells to them or tops them up.
  return h.count("SELECT COUNT(*) FROM clients WHERE id = ? AND is_deleted = 0", {customerId}) == 1;
}

FakeCustomer* SyncModel::remoteOf(const QString& customerId) {
  auto& org = h.server.organization();
  if (auto* c = org.customerByOfflineId(customerId)) return c;
  static const QString kReversed = QStringLiteral("reversed_");
  return customerId.startsWith(kReversed)
             ? org.customerById(customerId.mid(kReversed.size()).toLongLong())
             : nullptr;
}

void SyncModel::adoptDownloaded() {
  // The back office's own customers, once a download brought them, are the till's too.
  const auto rows = await(h.data.db->run([](db::Connection& c) {
    return c.select("SELECT id FROM clients WHERE id LIKE 'reversed_%' AND is_deleted = 0");
  }));
  for (const auto& row : rows) {
    const QString id = row.value("id").toString();
    if (std::any_of(customers.begin(), customers.end(), [&](const auto& c) { return c.id == id; }))
      continue;
    const auto form = await(h.clients()->getClientById(id));
    if (!form) continue;
    const auto* remote = remoteOf(id);
    customers.append({id, form->lastName, 0, *form, true, remote ? remote->history.size() : 0});
    say(QStringLiteral("downloaded customer %1").arg(id));
  }
}

void SyncModel::deleteThere() {
  QList<FakeCustomer*> there;
  for (const auto& c : customers)
    if (auto* remote = remoteOf(c.id); remote && !remote->isDeleted) there << remote;
  if (there.isEmpty()) return;
  auto* remote = there[rng.bounded(int(there.size()))];
  remote->isDeleted = true;
  remote->updatedAt = QDateTime::currentDateTime();
  const QString id = remote->offlineId.value_or(QStringLiteral("reversed_%1").arg(remote->id));
  deletedThere.insert(id);
  say(QStringLiteral("deleted there %1").arg(id.left(12)));
}

void SyncModel::resend() {
  const auto ids = [this](const char* sql) {
    QStringList out;
    for (const auto& row : await(h.data.db->run([sql](db::Connection& c) { return c.select(sql); })))
      out << row.value("id").toString();
    return out;
  };
  const QList<QPair<Kind, QStringList>> refused{
      {Kind::order, ids("SELECT id FROM orders WHERE invalidated = 1")},
      {Kind::customer, ids("SELECT id FROM clients WHERE refusal_reason IS NOT NULL")},
      {Kind::shift, ids("SELECT id FROM sessions WHERE refusal_reason IS NOT NULL")}};
  QList<QPair<Kind, QString>> all;
  for (const auto& [kind, list] : refused)
    for (const auto& id : list) all.append({kind, id});
  if (all.isEmpty()) return;
  const auto [kind, id] = all[rng.bounded(int(all.size()))];
  // Half the time the back office was put right meanwhile; a deletion there stands.
  if (rng.bounded(2)) {
    badOrders.remove(id);
    badCustomers.remove(id);
    badShifts.remove(id);
    neverConfirmed.remove(id);
    failing.remove(id);
    say(QStringLiteral("the back office would now take %1").arg(id.left(12)));
  }
  resendOne(kind, id);
}

// A request that took longer than the client waits, on a busy machine, though no fault was
// drawn for it: a transport failure like the drawn ones, not a fault of the till.
bool timedOut(const NetworkFailure& failure) {
  return failure.is<ReceiveTimedOutException>() || failure.is<ConnectionTimedOutException>();
}

bool SyncModel::resendOne(Kind kind, const QString& id) {
  resending = true;
  auto repository = h.repository();
  const auto result =
      kind == Kind::order      ? await(repository->resendOrder(id, SyncHarness::kPosId), 30s)
      : kind == Kind::customer ? await(repository->resendClient(id, SyncHarness::kPosId), 30s)
                               : await(repository->resendShift(id, SyncHarness::kPosId), 30s);
  resending = false;
  say(QStringLiteral("resend %1: %2")
          .arg(id.left(12), result.isOk() ? QStringLiteral("sent") : result.error().message()));
  if (!result.isOk()) {
    // Unless the back office answered that it took none of it, it may hold it now.
    const auto* answer = result.error().as<BadRequestException>();
    const int status = answer ? answer->status().value_or(0) : 0;
    if (status < 400 || status >= 500 || status == 409) resentUnanswered.insert(id);
  }
  if (!result.isOk()) return !timedOut(result.error());
  // Sent means stored: the server's id is here and the mark is gone.
  const char* stored =
      kind == Kind::order ? "SELECT COUNT(*) FROM orders WHERE id = ? AND external_id > 0 AND "
                            "invalidated = 0 AND refusal_reason IS NULL"
      : kind == Kind::customer ? "SELECT COUNT(*) FROM clients WHERE id = ? AND external_id > 0 "
                                 "AND refusal_reason IS NULL"
                               : "SELECT COUNT(*) FROM sessions WHERE id = ? AND refusal_reason "
                                 "IS NULL";
  EXPECT_EQ(h.count(stored, {id}), 1) << "resent " << id.toStdString();
  EXPECT_FALSE(badOrders.contains(id) || badCustomers.contains(id) || badShifts.contains(id) ||
               neverConfirmed.contains(id) || failing.contains(id))
      << "a refused record taken";
  return true;
}

// What a pass could have sent and did not: orders not refused and not waiting for a refused
// customer, customers not refused, their ledger entries, and shifts not refused.
qint64 SyncModel::leftBehind() {
  // Records the back office fails for good, and what waits for them, are no pass's to send.
  const QString failed = QString::fromUtf8(
      QJsonDocument(QJsonArray::fromStringList(failing.keys())).toJson(QJsonDocument::Compact));
  return h.count(
      "SELECT (SELECT COUNT(*) FROM orders o WHERE o.external_id IS NULL AND o.invalidated = 0 "
      "AND EXISTS (SELECT 1 FROM orders_products l WHERE l.order_id = o.id) AND NOT EXISTS "
      "(SELECT 1 FROM clients k WHERE k.id = o.client_id AND k.refusal_reason IS NOT NULL "
      "AND k.external_id <= 0) AND o.id NOT IN (SELECT value FROM json_each(?)) AND "
      "COALESCE(o.client_id, '') NOT IN (SELECT value FROM json_each(?)))"
      " + (SELECT COUNT(*) FROM clients WHERE (external_id = 0 OR synced = 0) AND "
      "refusal_reason IS NULL AND id NOT IN (SELECT value FROM json_each(?)))"
      " + (SELECT COUNT(*) FROM client_transactions t JOIN clients k ON k.id = t.client_id "
      "WHERE t.synced = 0 AND t.order_id IS NULL AND k.refusal_reason IS NULL AND k.id NOT IN "
      "(SELECT value FROM json_each(?)))"
      " + (SELECT COUNT(*) FROM sessions s JOIN staff_members m ON m.id = s.staff_id WHERE "
      "s.synced = 0 AND s.refusal_reason IS NULL AND m.cashier_external_id IS NOT NULL AND "
      "s.id NOT IN (SELECT value FROM json_each(?)))",
      {failed, failed, failed, failed, failed});
}

void SyncModel::sale() {
  std::optional<QString> customer;
  QList<QPair<qint64, double>> payments;
  const double amount = 10.0 * (1 + rng.bounded(9));
  QStringList open;
  for (const auto& c : customers)
    if (usable(c.id)) open << c.id;
  if (!open.isEmpty() && rng.bounded(2)) {
    customer = pick(open);
    switch (rng.bounded(4)) {
      case 0:
        payments = {{1, amount}};
        break;
      case 1:
        payments = {{0, amount}};
        break;
      case 2:
        payments = {{1, amount}, {0, 10.0}};
        break;
      default:
        payments = {{-1, amount}};
    }
  } else {
    payments = {{1, amount}};
  }
  const QString id = h.sell(customer, payments);
  orders.append({id, customer, false});
  const bool bad = rng.bounded(12) == 0;
  if (bad) {
    badOrders.insert(id);
    everBad.insert(id);
  }
  const bool unconfirmed = !bad && unconfirmedThere(id);
  if (!bad && !unconfirmed) maybeFailing(id);
  QStringList paid;
  for (const auto& [method, sum] : payments) paid << QStringLiteral("%1:%2").arg(method).arg(sum);
  say(QStringLiteral("sale %1 to %2 paid %3%4")
          .arg(id.left(8), customer.value_or("nobody").left(12), paid.join(','),
               bad           ? QStringLiteral(" (refused there)")
               : unconfirmed ? QStringLiteral(" (never confirmed there)")
                             : QString()));
}

bool SyncModel::unconfirmedThere(const QString& id) {
  if (answerFlaws < 5 || rng.bounded(8) != 0) return false;
  neverConfirmed.insert(id);
  return true;
}

void SyncModel::refund() {
  QList<int> open;
  for (int i = 0; i < orders.size(); ++i)
    if (!orders[i].refunded) open << i;
  if (open.isEmpty()) return;
  auto& order = orders[pick(open)];
  h.refund(order.id);
  order.refunded = true;
  say(QStringLiteral("refund %1").arg(order.id.left(8)));
}

void SyncModel::newCustomer() {
  const QString id = h.addCustomer(QStringLiteral("C%1").arg(customers.size()));
  customers.append({id, QStringLiteral("Soak"), 0, *await(h.clients()->getClientById(id))});
  const bool bad = rng.bounded(10) == 0;
  if (bad) {
    badCustomers.insert(id);
    everBad.insert(id);
  }
  const bool unconfirmed = !bad && unconfirmedThere(id);
  if (!bad && !unconfirmed) maybeFailing(id);
  say(QStringLiteral("customer %1%2")
          .arg(id.left(8), bad ? " (refused there)" : unconfirmed ? " (never confirmed there)" : ""));
}

void SyncModel::edit() {
  if (customers.isEmpty()) return;
  auto& c = customers[rng.bounded(int(customers.size()))];
  if (!usable(c.id)) return;
  // Half the time the form still shows the row as it was loaded long ago.
  if (rng.bounded(2)) {
    if (auto fresh = await(h.clients()->getClientById(c.id))) c.form = *fresh;
  }
  c.lastName = QStringLiteral("Edited %1").arg(rng.bounded(1000));
  await(h.clients()->updateClient(c.form.withLastName(c.lastName)));
  say(QStringLiteral("edit %1 to %2").arg(c.id.left(12), c.lastName));
}

void SyncModel::topUp() {
  if (customers.isEmpty()) return;
  auto& c = customers[rng.bounded(int(customers.size()))];
  if (!usable(c.id)) return;
  const double amount = 5.0 * (1 + rng.bounded(20)) * (rng.bounded(4) ? 1 : -1);
  h.topUp(c.id, amount);
  ++c.ownEntries;
  say(QStringLiteral("top-up %1 by %2").arg(c.id.left(12)).arg(amount));
}

void SyncModel::shift() {
  if (rng.bounded(10) == 0) {
    // Of the salesman, whom the back office does not know as a cashier: it is never sent, only
    // named for the log-out.
    stranded << h.addShift(90, true);
    h.scalar("UPDATE sessions SET staff_id = ? WHERE id = ?", {kSalesman, stranded.last()});
    say(QStringLiteral("shift of the salesman %1").arg(stranded.last().left(8)));
    return;
  }
  cashierSession();
}

void SyncModel::newShift(const QString& id, qint64 staffId) {
  openShifts << id;
  shiftStaff.insert(id, staffId);
  shifts << id;
  const bool bad = rng.bounded(10) == 0;
  if (bad) {
    badShifts.insert(id);
    everBad.insert(id);
  }
  const bool unconfirmed = !bad && unconfirmedThere(id);
  if (!bad && !unconfirmed) maybeFailing(id);
  say(QStringLiteral("  shift opened %1%2")
          .arg(id.left(8), bad ? " (refused there)" : unconfirmed ? " (never confirmed there)" : ""));
}

void SyncModel::syncClients() {
  auto gate = appInjector().get<SyncGate>();
  auto bloc = std::make_shared<ClientsListSyncBloc>(
      appInjector().get<IOrganizationsRemoteRepository>(), h.api.settings, h.clients(), 0ms,
      [gate] { return gate->enter(); });
  bloc->fetchAllClientsList();
  downloads << bloc;
  say(QStringLiteral("Sync Clients"));
}

void SyncModel::pass(bool withFaults) {
  faults = withFaults;
  say(QStringLiteral("pass %1").arg(++passes));
  troubled = false;
  lessConfirmed = false;
  met401 = false;
  // Now and then the back office refuses every request for a few passes (the terminal
  // blocked), and finds requests of more than a few records too large.
  if (faults && blockedPasses == 0 && rng.bounded(25) == 0) {
    blockedPasses = 1 + int(rng.bounded(3));
    ++tally.blocks;
    say(QStringLiteral("  the back office refuses every upload for %1 passes").arg(blockedPasses));
  }
  const bool blocked = faults && blockedPasses > 0;
  if (blocked) {
    --blockedPasses;
    h.server.refuseUploadsWith = QStringLiteral("POS terminal is blocked");
    troubled = true;
  }
  // Now and then, for long enough that a record failed alone would be listed, the back office
  // (or a gateway before it) is unavailable for every upload holding records.
  unavailableMet = false;
  unavailable = false;
  if (faults && !blocked) {
    if (unavailablePasses == 0 && unavailableDraws.bounded(12) == 0) {
      unavailablePasses = kUnconfirmedUploadsLimit + 1 + int(unavailableDraws.bounded(3));
      unavailableStatus = 502 + int(unavailableDraws.bounded(3));
      unavailableRetryAfter = unavailableDraws.bounded(2) == 0;
      ++tally.unavailableSpells;
      say(QStringLiteral("  the back office answers %1%2 to uploads with records for %3 passes")
              .arg(unavailableStatus)
              .arg(unavailableRetryAfter ? " with Retry-After" : "")
              .arg(unavailablePasses));
    }
    if (unavailablePasses > 0) {
      --unavailablePasses;
      unavailable = true;
    }
  }
  const auto syncedBefore = h.api.peek(StorageKeys::lastSyncDate);
  if (faults && rng.bounded(8) == 0) {
    h.server.maxRecordsPerUpload = 5 + int(rng.bounded(16));
    ++tally.tooLarge;
    say(QStringLiteral("  uploads of more than %1 records are too large")
            .arg(h.server.maxRecordsPerUpload));
  }
  // More orders than one upload takes leave some for the next pass by design.
  const bool fits = h.count("SELECT COUNT(*) FROM orders WHERE external_id IS NULL AND "
                            "invalidated = 0") <= OrderDao::kUploadPageSize;
  const SyncBacklog before = await(appInjector().get<ISyncBacklogRepository>()->getBacklog());
  const qsizetype requestsBefore = h.server.requests().size();
  Running running(h.repository()->syncAndUpdate(std::nullopt, SyncHarness::kPosId));
  while (!running.done()) {
    ASSERT_TRUE(waitUntil([&] { return running.done() || bool(release); }, 30s))
        << "a pass never ended";
    if (!release) continue;
    // An answer is held back: the till goes on meanwhile.
    say(QStringLiteral("  while an answer is held:"));
    for (int i = rng.bounded(3); i > 0; --i) step(true);
    std::exchange(release, nullptr)();
  }
  const std::optional<SyncOutcome> outcome = running.value();
  h.server.refuseUploadsWith.reset();
  h.server.maxRecordsPerUpload = 0;
  unavailable = false;
  // However many records wait, a pass spends a bounded number of requests on its uploads.
  int uploads = 0;
  const auto sent = h.server.requests();
  for (qsizetype i = requestsBefore; i < sent.size(); ++i) {
    const auto& r = sent[i];
    if (r.method == "POST" && (r.path.contains(FakeEndpoint::ordersUpload) ||
                               r.path.contains(FakeEndpoint::customersUpload) ||
                               r.path.contains(FakeEndpoint::shiftsUpload)))
      ++uploads;
  }
  tally.mostUploads = std::max(tally.mostUploads, uploads);
  ++tally.passes;
  EXPECT_LE(uploads, kMaxUploadsPerPass) << "requests spent by one pass";
  // The terminal blocked: a pass with something to send fails, in the back office's words.
  if (blocked && outcome && !outcome->failed())
    EXPECT_EQ(uploads, 0) << "a pass the back office refused whole succeeded";
  lastPassOk = outcome && !outcome->failed() && !outcome->turnedAway;
  if (wiping) {
    // The wipe pressed during the pass went in once the pass had left.
    const auto wipe = await(std::move(*wiping), 30s);
    wiping.reset();
    if (wipe.wiped()) {
      wiped(wipingAgreed);
      return;
    }
    ++tally.wipesRefused;
    say(QStringLiteral("  the wipe found more to send or to lose; nothing was wiped"));
    EXPECT_NE(wipe.kind, TillWipeOutcome::Kind::failed) << wipe.failure.toStdString();
    EXPECT_GT(h.count("SELECT COUNT(*) FROM staff_members"), 0) << "half wiped";
  }
  checkMarks(before);
  tally.passesWith401 += met401 ? 1 : 0;
  if (outcome) checkTold(before, *outcome);
  slow = outcome && outcome->failed() && !troubled && timedOut(*outcome->failure);
  if (slow) say(QStringLiteral("  timed out on a busy machine"));
  troubled = troubled || slow;
  if (unavailableMet) {
    // Failed, told as the back office unavailable (unless another fault ended it), and not
    // taken for a synchronisation.
    ++tally.unavailablePasses;
    EXPECT_TRUE(outcome && outcome->failed())
        << "a pass succeeded that the back office was unavailable for";
    if (outcome && outcome->failed() && !troubled)
      EXPECT_EQ(outcome->failure->message(), S::current().statusUnavailable(unavailableStatus));
    EXPECT_EQ(h.api.peek(StorageKeys::lastSyncDate), syncedBefore)
        << "the time of the last synchronisation moved on";
    troubled = true;
  }
  if (outcome && outcome->failed())
    say(QStringLiteral("  failed: %1").arg(outcome->failure->message()));
  if (outcome) {
    const auto& o = *outcome;
    refusals += int(o.refusedOrders.size() + o.refusedClients.size() + o.refusedShifts.size());
    for (const auto& id : o.refusedOrders) say(QStringLiteral("  refused order %1").arg(id.left(8)));
    for (const auto& id : o.refusedClients) say(QStringLiteral("  refused customer %1").arg(id.left(12)));
    for (const auto& id : o.refusedShifts) say(QStringLiteral("  refused shift %1").arg(id.left(8)));
    tally.refusedShifts += int(o.refusedShifts.size());
  }
  lastPassFailed = !outcome || outcome->failed();
  tally.failedPasses += lastPassFailed ? 1 : 0;
  if (troubled) return;
  // Nothing failed on the way: the pass succeeded, whatever the back office refused, unless with
  // the answer of a record it fails for good, and left nothing behind that it could have sent,
  // unless an answer did not confirm it.
  ++cleanPasses;
  ASSERT_TRUE(outcome);
  checkWentOn(requestsBefore, *outcome);
  if (lessConfirmed) return;
  const qint64 behind = fits ? leftBehind() : 0;
  if (behind > 0) say(QStringLiteral("  left behind: %1").arg(behind));
  stuckRun = behind > 0 ? stuckRun + 1 : 0;
  stuckMax = std::max(stuckMax, stuckRun);
}

void SyncModel::installFailing() {
  h.server.failRecord = [this](FakeRecord, const QString& id) -> std::optional<int> {
    const auto it = failing.constFind(id);
    if (it == failing.constEnd()) return std::nullopt;
    return *it;
  };
}

void SyncModel::maybeFailing(const QString& id) {
  // Drawn apart, so that the other draws of a seed stay what they were.
  if (failingDraws.bounded(16) != 0) return;
  const int statuses[] = {409, 500, 413};
  failing.insert(id, statuses[failingDraws.bounded(3)]);
  ++tally.failingRecords;
  say(QStringLiteral("  the back office answers %1 with %2 for good")
          .arg(id.left(12))
          .arg(failing.value(id)));
}

void SyncModel::noteAnswer(const FakeRequest& r) {
  if (r.path.contains(QLatin1String("/account/token-refresh/"))) {
    ++tally.refreshes;
    const auto stored = h.api.peek(StorageKeys::accessToken);
    if (stored && h.server.acceptsAccessToken(*stored)) {
      ++needlessRefreshes;
      say(QStringLiteral("  a refresh while the stored token was still honoured"));
    }
    return;
  }
  if (r.path.contains(QLatin1String("/account/"))) return;
  // The faults that answer before the back office does.
  if (current == Trouble::closed || current == Trouble::unavailable) return;
  if (current != Trouble::error500 && !(r.bearer() && h.server.acceptsAccessToken(*r.bearer()))) {
    met401 = true;
    return;
  }
  if (r.method != "POST") return;
  const auto records = r.json().toArray();
  const auto idOf = [](const QJsonValue& record) {
    return record.toObject().value("offline_id").toString();
  };
  if (current == Trouble::error500) {
    if (records.size() == 1) failedAlone.insert(idOf(records.first()));
    return;
  }
  if (current == Trouble::lost || current == Trouble::stalled || h.server.refuseUploadsWith ||
      (h.server.maxRecordsPerUpload > 0 && records.size() > h.server.maxRecordsPerUpload))
    return;
  // The first record failed for good answers for the upload, as the back office does.
  for (const auto& record : records) {
    const auto it = failing.constFind(idOf(record));
    if (it == failing.constEnd()) continue;
    ++tally.failingAnswers[*it];
    if (records.size() == 1) failedAlone.insert(it.key());
    return;
  }
}

void SyncModel::checkTold(const SyncBacklog& before, const SyncOutcome& outcome) {
  const auto after = await(appInjector().get<ISyncBacklogRepository>()->getBacklog());
  const auto listed = [](const SyncBacklog& b, int kind) {
    QSet<QString> ids;
    if (kind == 0)
      for (const auto& o : b.refusedOrders) ids.insert(o.order.id);
    if (kind == 1)
      for (const auto& c : b.refusedClients) ids.insert(c.client.id);
    if (kind == 2)
      for (const auto& t : b.refusedShifts) ids.insert(t.shift.id);
    return ids;
  };
  const QStringList* told[] = {&outcome.refusedOrders, &outcome.refusedClients,
                               &outcome.refusedShifts};
  const char* what[] = {"orders", "customers", "shifts"};
  for (int kind = 0; kind < 3; ++kind) {
    const QSet<QString> once(told[kind]->begin(), told[kind]->end());
    EXPECT_EQ(once.size(), told[kind]->size()) << what[kind] << " told twice by one pass";
    // Each record the pass listed, and only those, however the pass ended.
    EXPECT_EQ(once, listed(after, kind) - listed(before, kind))
        << what[kind] << " listed by a pass that "
        << (outcome.failed() ? "failed" : "succeeded") << " and not told, or told twice";
    tally.told += int(once.size());
    for (const auto& id : once) tally.listedFailing += failing.contains(id) ? 1 : 0;
  }
}

void SyncModel::checkWentOn(qsizetype requestsBefore, const SyncOutcome& outcome) {
  if (outcome.turnedAway) return;
  if (outcome.failed()) {
    const QStringList answers{
        BadRequestException(QJsonObject{{"detail", "Duplicate record"}}, 409).message(),
        BadRequestException(std::nullopt, 500).message(),
        BadRequestException(std::nullopt, 413).message()};
    EXPECT_TRUE(answers.contains(outcome.failure->message()))
        << "a pass without faults failed: " << outcome.failure->message().toStdString();
  }
  // Past the records failed for good: the update check (and what follows it) was asked.
  const auto sent = h.server.requests();
  bool checked = false;
  for (qsizetype i = requestsBefore; i < sent.size(); ++i)
    checked = checked || sent[i].path.contains(FakeEndpoint::checkUpdates);
  EXPECT_TRUE(checked) << "a pass stuck before its update check";
}

QStringList SyncModel::failingNotListed(const SyncBacklog& backlog) {
  QSet<QString> listed;
  for (const auto& o : backlog.refusedOrders) listed.insert(o.order.id);
  for (const auto& c : backlog.refusedClients) {
    listed.insert(c.client.id);
    for (const auto& id : c.heldOrders) listed.insert(id);  // with the customer they wait for
  }
  for (const auto& t : backlog.refusedShifts) listed.insert(t.shift.id);
  // Those lost with a wipe, as agreed, are no longer here.
  QSet<QString> here(shifts.begin(), shifts.end());
  for (const auto& o : orders) here.insert(o.id);
  for (const auto& c : customers) here.insert(c.id);
  QStringList pending;
  for (auto it = failing.constBegin(); it != failing.constEnd(); ++it)
    if (here.contains(it.key()) && !listed.contains(it.key())) pending << it.key();
  return pending;
}

int SyncModel::failingPending() {
  return int(failingNotListed(await(appInjector().get<ISyncBacklogRepository>()->getBacklog()))
                 .size());
}

void SyncModel::checkFailing(const SyncBacklog& backlog) {
  for (const auto& id : failingNotListed(backlog))
    ADD_FAILURE() << "failed for good, yet not listed: " << id.toStdString();
  QHash<QString, QString> reasons;
  for (const auto& o : backlog.refusedOrders) reasons.insert(o.order.id, o.reason);
  for (const auto& c : backlog.refusedClients) reasons.insert(c.client.id, c.reason);
  for (const auto& t : backlog.refusedShifts) reasons.insert(t.shift.id, t.reason);
  const QString serverError =
      BadRequestException(QJsonObject{{"detail", "Server error"}}, 500).message();
  for (auto it = failing.constBegin(); it != failing.constEnd(); ++it) {
    if (!reasons.contains(it.key())) continue;
    const QString words =
        it.value() == 409
            ? BadRequestException(QJsonObject{{"detail", "Duplicate record"}}, 409).message()
            : BadRequestException(std::nullopt, it.value()).message();
    // Its own answer, or that of a fault that met it alone.
    EXPECT_TRUE(reasons.value(it.key()) == words || reasons.value(it.key()) == serverError)
        << it.key().toStdString() << " listed with " << reasons.value(it.key()).toStdString();
  }
  EXPECT_EQ(needlessRefreshes, 0) << "refreshes while the stored token was still honoured";
}

void SyncModel::checkMarks(const SyncBacklog& before) {
  const auto after = await(appInjector().get<ISyncBacklogRepository>()->getBacklog());
  // Refused in words only what the back office will not take; listed as never confirmed only
  // what an answer left unconfirmed, or what failed alone or in a resend.
  auto expectMarked = [this](const QString& id, bool unconfirmed, bool refusable,
                             const char* what) {
    if (unconfirmed)
      EXPECT_TRUE(unconfirmedAnswers.value(id) > 0 || failedAlone.contains(id) ||
                  resentUnanswered.contains(id))
          << what << " listed as never confirmed though every answer confirmed or refused it: "
          << id.toStdString();
    else
      EXPECT_TRUE(refusable) << what << " marked refused that the back office would take: "
                             << id.toStdString();
  };
  for (const auto& o : after.refusedOrders)
    expectMarked(o.order.id, o.unconfirmed, mayBeListed(o.order.id), "an order");
  auto noteNotTaken = [this](const QString& id, bool unconfirmed) {
    if (!unconfirmed || listedNotTaken.contains(id)) return;
    listedNotTaken.insert(id);
    ++tally.notTaken;
    say(QStringLiteral("  listed as not taken: %1").arg(id.left(12)));
  };
  for (const auto& o : after.refusedOrders) noteNotTaken(o.order.id, o.unconfirmed);
  for (const auto& c : after.refusedClients) noteNotTaken(c.client.id, c.unconfirmed);
  for (const auto& t : after.refusedShifts) noteNotTaken(t.shift.id, t.unconfirmed);
  for (const auto& c : after.refusedClients)
    expectMarked(c.client.id, c.unconfirmed,
                 mayBeListed(c.client.id) || deletedThere.contains(c.client.id),
                 "a customer");
  for (const auto& t : after.refusedShifts)
    expectMarked(t.shift.id, t.unconfirmed, mayBeListed(t.shift.id), "a shift");
  // A pass never sends a record marked refused, so no answer of it clears the mark.
  QSet<QString> still;
  for (const auto& o : after.refusedOrders) still.insert(o.order.id);
  for (const auto& c : after.refusedClients) still.insert(c.client.id);
  for (const auto& t : after.refusedShifts) still.insert(t.shift.id);
  for (const auto& o : before.refusedOrders)
    EXPECT_TRUE(still.contains(o.order.id)) << "a pass cleared a refused order " << o.order.id.toStdString();
  for (const auto& c : before.refusedClients)
    EXPECT_TRUE(still.contains(c.client.id)) << "a pass cleared a refused customer " << c.client.id.toStdString();
  for (const auto& t : before.refusedShifts)
    EXPECT_TRUE(still.contains(t.shift.id)) << "a pass cleared a refused shift " << t.shift.id.toStdString();
}

QSet<QString> SyncModel::lossesNamed() {
  QSet<QString> named;
  for (const auto& lost : await(appInjector().get<ISyncBacklogRepository>()->getBacklog()).losses)
    named.insert(lost.id);
  return named;
}

void SyncModel::logOut() {
  ++tally.logOuts;
  // Pressed again, up to three times, while a pass fails or leaves something to send.
  const int wipesBefore = tally.wipes;
  SyncBacklog backlog;
  for (int press = 1;; ++press) {
    say(QStringLiteral("log out: SYNC ALL MY DATA"));
    endCashierSession("SYNC ALL MY DATA");
    pass(true);
    if (::testing::Test::HasFatalFailure() || tally.wipes != wipesBefore) return;
    backlog = await(appInjector().get<ISyncBacklogRepository>()->getBacklog());
    if (lastPassOk && backlog.nothingWaiting()) break;
    say(lastPassOk ? QStringLiteral("  %1 records could still be sent: the log-out stays shut")
                         .arg(backlog.waiting())
                   : QStringLiteral("  the pass failed: the log-out stays shut"));
    if (press == 3) return;
  }
  // The dialog names what would be lost; the administrator agrees to lose it, or now and then
  // to a list that misses one of them (the dialog read before a refusal came), when nothing
  // may go.
  QSet<QString> agreed;
  for (const auto& lost : backlog.losses) agreed.insert(lost.id);
  const bool missesOne = !backlog.losses.isEmpty() && rng.bounded(4) == 0;
  if (missesOne) agreed.remove(backlog.losses.first().id);
  say(QStringLiteral("  agrees to lose %1 of %2").arg(agreed.size()).arg(backlog.losses.size()));
  const qint64 ordersHere = h.count("SELECT COUNT(*) FROM orders");
  const auto outcome = await(appInjector().get<TillWipe>()->wipe(agreed), 30s);
  if (missesOne) {
    ++tally.wipesRefused;
    EXPECT_EQ(outcome.kind, TillWipeOutcome::Kind::recordsLeft) << "wiped what was not agreed";
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders"), ordersHere);
    EXPECT_TRUE(h.api.peek(StorageKeys::accessToken)) << "the settings went";
    return;
  }
  EXPECT_TRUE(outcome.wiped()) << outcome.failure.toStdString();
  if (outcome.wiped()) wiped(agreed);
}

void SyncModel::logOutDuringPass() {
  ++tally.logOuts;
  // Pressed after SYNC ALL MY DATA, which ended the session.
  endCashierSession("SYNC ALL MY DATA");
  wipingAgreed = lossesNamed();
  say(QStringLiteral("log out while the pass waits, agreeing to lose %1")
          .arg(wipingAgreed.size()));
  wiping = appInjector().get<TillWipe>()->wipe(wipingAgreed);
  EXPECT_TRUE(appInjector().get<SyncGate>()->isShut());
}

void SyncModel::wiped(const QSet<QString>& agreed) {
  ++tally.wipes;
  tally.lostAsAgreed += int(agreed.size());
  say(QStringLiteral("  wiped; %1 records lost as agreed").arg(agreed.size()));
  EXPECT_EQ(h.count("SELECT (SELECT COUNT(*) FROM orders) + (SELECT COUNT(*) FROM clients) + "
                    "(SELECT COUNT(*) FROM sessions) + (SELECT COUNT(*) FROM products)"),
            0)
      << "something was written into the emptied database";
  EXPECT_FALSE(h.api.peek(StorageKeys::lastSyncDate)) << "a pass stamped the emptied settings";
  // Whatever was not agreed to be lost is on the back office as it stood here.
  auto& org = h.server.organization();
  for (const auto& order : orders) {
    if (agreed.contains(order.id)) continue;
    const auto it = org.orders.constFind(order.id);
    if (it == org.orders.constEnd()) {
      ADD_FAILURE() << "wiped, never on the back office, not agreed: order "
                    << order.id.toStdString();
      continue;
    }
    EXPECT_EQ(!it->body.value("refund_datetime").isNull(), order.refunded)
        << "wiped before its refund went up: " << order.id.toStdString();
  }
  for (const auto& c : customers) {
    if (agreed.contains(c.id)) continue;
    const auto* remote = remoteOf(c.id);
    if (!remote) {
      ADD_FAILURE() << "wiped, never on the back office, not agreed: customer "
                    << c.id.toStdString();
      continue;
    }
    EXPECT_EQ(remote->lastName, c.lastName) << "wiped before its edit went up";
    EXPECT_EQ(remote->history.size(), c.entriesBefore + c.ownEntries)
        << "wiped before its top-ups went up: " << c.id.toStdString();
  }
  for (const auto& id : stranded)
    EXPECT_TRUE(agreed.contains(id)) << "wiped a shift never sent without naming it";
  for (const auto& id : shifts) {
    if (agreed.contains(id)) continue;
    if (!org.shifts.contains(id)) {
      ADD_FAILURE() << "wiped, never on the back office, not agreed: shift " << id.toStdString();
      continue;
    }
    EXPECT_EQ(org.shifts[id].body.value("finished_at").isNull(), openShifts.contains(id))
        << "wiped before its end went up: " << id.toStdString();
  }
  // What the back office holds from before belongs to no till now; this one signs in again.
  for (const auto& id : org.orders.keys()) ordersBeforeWipe.insert(id);
  shiftsBeforeWipe = org.shifts.size();
  orders.clear();
  customers.clear();
  shifts.clear();
  openShifts.clear();
  stranded.clear();
  signInAgain();
  for (const auto& row : await(h.data.db->run([](db::Connection& c) {
         return c.select("SELECT id FROM clients WHERE is_deleted = 0 ORDER BY id");
       }))) {
    const QString id = row.value("id").toString();
    const auto form = await(h.clients()->getClientById(id));
    const auto* remote = remoteOf(id);
    if (!form || !remote) continue;
    customers.append({id, form->lastName, 0, *form, true, remote->history.size()});
  }
}

void SyncModel::signInAgain() {
  say(QStringLiteral("sign in again"));
  const bool wereOn = faults;
  faults = false;
  const auto pair = h.server.issueTokens();
  const Tokens tokens{pair.refresh, pair.access};
  // On a busy machine a download may take longer than the client waits, though no fault was
  // drawn: the cashier tries again, as the page offers; the choice of organisation and
  // terminal first.
  FirstDownloadChoice choice;
  for (int attempt = 1;; ++attempt) {
    try {
      choice = FirstDownloadRig::choose(tokens, 1);
      break;
    } catch (const std::runtime_error& e) {
      ASSERT_LT(attempt, 3) << e.what();
      say(QStringLiteral("  the choice of terminal failed on a busy machine; again"));
    }
  }
  auto db = h.data.db;
  auto clock = std::make_shared<LocalNetworkClock>();
  const QString timedOutText = ReceiveTimedOutException().message();
  for (int attempt = 1;; ++attempt) {
    auto bloc = std::make_shared<SyncOrganizationBloc>(
        appInjector().get<IOrganizationsRemoteRepository>(),
        std::make_shared<ProductsRepository>(db, std::make_shared<ProductsDao>(db)),
        std::make_shared<StaffRepository>(db), h.clients(), db,
        std::make_shared<UserSessionsLocalRepository>(db, clock),
        std::make_shared<OrganizationLocalRepository>(db),
        std::make_shared<TerminalRepositoryImpl>(db), h.api.settings);
    ASSERT_TRUE(FirstDownloadRig::runToTheEnd(*bloc, choice));
    const auto& state = bloc->state();
    if (state.isAllDataSaved) break;
    bool timedOut = state.allDataErrorMessage == timedOutText;
    for (int g = 0; g < kSyncGroupCount; ++g)
      timedOut = timedOut || state.group(SyncGroup(g)).errorMessage == timedOutText;
    ASSERT_TRUE(timedOut && attempt < 3) << valueText(state).toStdString();
    say(QStringLiteral("  the download timed out on a busy machine; again"));
  }
  accountTookTheTill();
  faults = wereOn;
}

void SyncModel::settle() {
  faults = false;
  current = Trouble::none;
  say(QStringLiteral("faults stop"));
  settleSessions();
  const int stillFailing = failingPending();
  for (auto& bloc : downloads) ASSERT_TRUE(waitUntil([&] { return !bloc->isLoading(); }, 30s));
  for (int i = 0; i < 3; ++i) settlePass();
  for (auto& bloc : downloads) ASSERT_TRUE(waitUntil([&] { return !bloc->isLoading(); }, 30s));
  downloads.clear();
  // The cashier sends once more what the till lists as refused, as before a log-out: a resend
  // whose answer was lost left its record marked here though the back office holds it.
  const auto backlog = await(appInjector().get<ISyncBacklogRepository>()->getBacklog());
  auto resendPatiently = [this](Kind kind, const QString& id) {
    for (int i = 0; i < 3; ++i)
      if (resendOne(kind, id)) return;
  };
  for (const auto& c : backlog.refusedClients) resendPatiently(Kind::customer, c.client.id);
  for (const auto& o : backlog.refusedOrders) resendPatiently(Kind::order, o.order.id);
  for (const auto& t : backlog.refusedShifts) resendPatiently(Kind::shift, t.shift.id);
  // Enough passes for a record the back office never confirms to be listed as not taken, and
  // for those it fails for good, listed one after another when nothing else of their kind goes.
  for (int i = 0; i < kUnconfirmedUploadsLimit; ++i) settlePass();
  for (int i = 0; i < kUnconfirmedUploadsLimit * stillFailing && failingPending() > 0; ++i)
    settlePass();
  // Once the faults stopped, no pass stayed failed behind a record for long: at most while the
  // records failed for good are counted.
  EXPECT_LE(failedRun, 2 + kUnconfirmedUploadsLimit * stillFailing)
      << "passes in a row that failed once the faults had stopped";
}

void SyncModel::settlePass() {
  pass(false);
  for (int i = 0; i < 3 && slow; ++i) pass(false);
  const int failing = lastPassFailed && !slow ? failedAfterFaults + 1 : 0;
  failedAfterFaults = failing;
  failedRun = std::max(failedRun, failing);
}

void SyncModel::check() {
  adoptDownloaded();
  auto& org = h.server.organization();
  const auto backlog = await(appInjector().get<ISyncBacklogRepository>()->getBacklog());
  QHash<QString, const RefusedClient*> refusedClients;
  QSet<QString> refusedOrders, heldOrders;
  for (const auto& c : backlog.refusedClients) {
    refusedClients.insert(c.client.id, &c);
    for (const auto& id : c.heldOrders) heldOrders.insert(id);
  }
  for (const auto& o : backlog.refusedOrders) refusedOrders.insert(o.order.id);
  EXPECT_LE(stuckMax, 2) << "passes without faults that left something they could send";

  // Orders: each on the server once, with its refund state and its customer; or refused, or
  // waiting for a refused customer, and listed so.
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders"), orders.size()) << "no order lost";
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders WHERE invalidated = 1"), refusedOrders.size());
  qsizetype onServer = 0;
  for (const auto& order : orders) {
    if (refusedOrders.contains(order.id)) {
      EXPECT_TRUE(mayBeListed(order.id) || neverConfirmed.contains(order.id))
          << "an order the server took marked refused";
      continue;
    }
    if (heldOrders.contains(order.id)) {
      // Unless it went while its customer still had the id an earlier version then lost.
      if (!order.customer || !idLostByAnEarlierVersion.contains(*order.customer))
        EXPECT_FALSE(org.orders.contains(order.id)) << "went without its customer";
      continue;
    }
    EXPECT_FALSE(badOrders.contains(order.id)) << "refused but not marked: " << order.id.toStdString();
    const auto it = org.orders.constFind(order.id);
    if (it == org.orders.constEnd()) {
      ADD_FAILURE() << "order not on the server: " << order.id.toStdString();
      continue;
    }
    ++onServer;
    EXPECT_EQ(h.count("SELECT external_id FROM orders WHERE id = ?", {order.id}), it->id)
        << order.id.toStdString();
    EXPECT_EQ(!it->body.value("refund_datetime").isNull(), order.refunded)
        << "refund state of " << order.id.toStdString();
    EXPECT_EQ(h.count("SELECT is_refunded FROM orders WHERE id = ?", {order.id}),
              order.refunded ? 1 : 0);
    const qint64 sentCustomer = it->body.value("client_id").toInteger(0);
    if (order.customer) {
      const auto* remote = remoteOf(*order.customer);
      EXPECT_TRUE(remote && sentCustomer == remote->id) << "customer of " << order.id.toStdString();
    } else {
      EXPECT_TRUE(it->body.value("client_id").isNull()) << order.id.toStdString();
    }
  }
  for (const auto& id : org.orders.keys())
    EXPECT_TRUE(ordersBeforeWipe.contains(id) ||
                std::any_of(orders.begin(), orders.end(), [&](const auto& o) { return o.id == id; }));
  // Customers, their ledgers and balances; refused ones listed with the money they hold.
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM clients WHERE (synced = 0 OR external_id < 1) AND "
                    "refusal_reason IS NULL"),
            0);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM client_transactions t JOIN clients k ON k.id = "
                    "t.client_id WHERE t.synced = 0 AND t.order_id IS NULL AND "
                    "k.refusal_reason IS NULL"),
            0);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM clients WHERE refusal_reason IS NOT NULL"),
            refusedClients.size());
  for (const auto& c : customers) {
    EXPECT_EQ(h.scalar("SELECT last_name FROM clients WHERE id = ?", {c.id}).toString(),
              c.lastName);
    const auto own = h.count(
        "SELECT COUNT(*) FROM client_transactions WHERE client_id = ? AND order_id IS NULL AND "
        "description != 'Balance sync from backend'",
        {c.id});
    EXPECT_EQ(own, c.ownEntries) << "no top-up lost";
    if (const auto* refused = refusedClients.value(c.id)) {
      EXPECT_TRUE(mayBeListed(c.id) || deletedThere.contains(c.id) ||
                  neverConfirmed.contains(c.id))
          << "a customer the server took marked refused";
      EXPECT_NEAR(refused->unsentAmount,
                  h.scalar("SELECT COALESCE(SUM(amount), 0) FROM client_transactions WHERE "
                           "client_id = ? AND synced = 0 AND order_id IS NULL",
                           {c.id})
                      .toDouble(),
                  1e-6);
      continue;
    }
    EXPECT_FALSE(badCustomers.contains(c.id)) << "refused but not marked: " << c.id.toStdString();
    const auto* remote = remoteOf(c.id);
    if (!remote) {
      ADD_FAILURE() << "customer not on the server: " << c.id.toStdString();
      continue;
    }
    const auto records = std::count_if(org.customers.begin(), org.customers.end(), [&](const auto& k) {
      return k.id == remote->id || k.offlineId == c.id;
    });
    EXPECT_EQ(records, 1) << "one record there of " << c.id.toStdString();
    EXPECT_EQ(h.count("SELECT external_id FROM clients WHERE id = ?", {c.id}), remote->id);
    EXPECT_EQ(h.scalar("SELECT barcode_id FROM clients WHERE id = ?", {c.id}).toString(),
              remote->barcodeId);
    EXPECT_EQ(remote->lastName, c.lastName);
    QSet<QString> entryIds;
    for (const auto& e : remote->history) entryIds.insert(e.offlineId);
    EXPECT_EQ(entryIds.size(), remote->history.size()) << "no ledger entry twice";
    EXPECT_EQ(remote->history.size(), c.entriesBefore + c.ownEntries) << c.id.toStdString();
    // What refused orders took from the balance is here only, listed with those orders.
    // ... and what listed orders the server took anyway took, there as here: the sale once it
    // holds the order, its refund once it holds it refunded.
    QStringList refundedThere;
    for (auto it = org.orders.constBegin(); it != org.orders.constEnd(); ++it)
      if (!it->body.value("refund_datetime").isNull()) refundedThere << it.key();
    const auto json = [](const QStringList& ids) {
      return QString::fromUtf8(
          QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
    };
    const double local =
        h.scalar("SELECT COALESCE(SUM(t.amount), 0) FROM client_transactions t LEFT JOIN orders "
                 "o ON o.id = t.order_id WHERE t.client_id = ? AND (o.id IS NULL OR "
                 "o.invalidated = 0 OR (o.id IN (SELECT value FROM json_each(?)) AND "
                 "((t.description NOT LIKE 'Order refund #%' AND t.description NOT LIKE 'Debt "
                 "refund #%') OR o.id IN (SELECT value FROM json_each(?)))))",
                 {c.id, json(org.orders.keys()), json(refundedThere)})
            .toDouble();
    EXPECT_NEAR(local, org.balanceOf(*remote), 1e-6) << "balance of " << c.id.toStdString();
    // Made here, so every cent of it was made here: no correction was ever needed.
    if (!c.fromServer)
      EXPECT_NEAR(h.scalar("SELECT COALESCE(SUM(amount), 0) FROM client_transactions WHERE "
                           "client_id = ? AND description = 'Balance sync from backend'",
                           {c.id})
                      .toDouble(),
                  0.0, 1e-6)
          << "corrections of " << c.id.toStdString();
  }
  // Shifts: every one here is there, once; or refused there, and listed so.
  QSet<QString> refusedShifts;
  for (const auto& t : backlog.refusedShifts) {
    refusedShifts.insert(t.shift.id);
    EXPECT_TRUE(mayBeListed(t.shift.id) || neverConfirmed.contains(t.shift.id))
        << "a shift the server took marked refused";
    // Resent once the faults stopped: refused in words, or still never confirmed or failed.
    EXPECT_EQ(t.unconfirmed, neverConfirmed.contains(t.shift.id) || failing.contains(t.shift.id))
        << "resent once the faults stopped";
  }
  // The salesman's are here only, named as never sent.
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM sessions WHERE synced = 0 AND refusal_reason IS NULL"),
            stranded.size());
  QSet<QString> unsendable;
  for (const auto& lost : backlog.unsendable) unsendable.insert(lost.id);
  EXPECT_EQ(unsendable, QSet<QString>(stranded.begin(), stranded.end()));
  for (const auto& id : shifts) {
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM sessions WHERE id = ?", {id}), 1) << "shift kept";
    if (refusedShifts.contains(id)) {
      EXPECT_EQ(org.shifts.contains(id), neverConfirmed.contains(id)) << "refused, yet there";
      continue;
    }
    EXPECT_FALSE(badShifts.contains(id)) << "refused but not marked: " << id.toStdString();
    ASSERT_TRUE(org.shifts.contains(id));
    EXPECT_EQ(org.shifts[id].body.value("finished_at").isNull(), openShifts.contains(id));
  }
  qsizetype takenUnconfirmed = 0;
  for (const auto& id : refusedShifts) takenUnconfirmed += neverConfirmed.contains(id) ? 1 : 0;
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM sessions"),
            org.shifts.size() - shiftsBeforeWipe + refusedShifts.size() - takenUnconfirmed +
                stranded.size());
  // No record holds what an answer gave a record its request did not carry.
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders WHERE external_id >= ?", {kStrangerIds}), 0);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM clients WHERE external_id >= ? OR barcode_id = "
                    "'STRANGER'",
                    {kStrangerIds}),
            0);
  checkSessions();
  checkFailing(backlog);
  say(QStringLiteral("%1 log-outs: %2 wipes (%3 records lost as agreed), %4 refused; %5 "
                     "token expiries, %6 failed refreshes")
          .arg(tally.logOuts)
          .arg(tally.wipes)
          .arg(tally.lostAsAgreed)
          .arg(tally.wipesRefused)
          .arg(tally.expiries)
          .arg(tally.refreshFaults));
  say(QStringLiteral("%1 orders (%2 on the server, %3 refused, %4 held), %5 customers (%6 "
                     "refused), %7 shifts (%8 refused), %9 passes without faults, longest run "
                     "left behind %10, most uploads in a pass %11, %12 blocks")
          .arg(orders.size())
          .arg(onServer)
          .arg(refusedOrders.size())
          .arg(heldOrders.size())
          .arg(customers.size())
          .arg(refusedClients.size())
          .arg(shifts.size())
          .arg(refusedShifts.size())
          .arg(cleanPasses)
          .arg(stuckMax)
          .arg(tally.mostUploads)
          .arg(tally.blocks));
}

void SyncModel::installSessions() {
  // The back office's second cashier, here before any download.
  h.data.addStaff(2, QStringLiteral("Bo"), 502);
  sessionClock = std::make_shared<FlakyNetworkClock>([this] {
    const bool fails = clockTrouble && rng.bounded(100) < 20;
    clockFailures += fails ? 1 : 0;
    return fails;
  });
  auto db = h.data.db;
  auto clock = sessionClock;
  auto confirmed = [this](const QString& id) {
    if (!endConfirmedAt.contains(id)) endConfirmedAt.insert(id, std::chrono::steady_clock::now());
  };
  appInjector().registerFactory<IUserSessionsLocalRepository>([db, clock, confirmed] {
    return std::make_shared<ConfirmationsHeard>(db, clock, confirmed);
  });
  appInjector().registerSingleton<ISignInNavigator>(std::make_shared<SessionEndedNavigator>(
      [this] { return h.api.settings; }, [this] { return shiftStore(); },
      [this] { ++navigations; }));
  logInCashier(1);
}

std::shared_ptr<IUserSessionsLocalRepository> SyncModel::shiftStore() {
  return appInjector().get<IUserSessionsLocalRepository>();
}

void SyncModel::cashierSession() {
  const int roll = rng.bounded(10);
  if (roll < 4) return logInCashier(1 + rng.bounded(2));
  // While an answer is held, a pass is under way: the next request of the till is its own.
  if (roll < 7 || release) return endCashierSession("log-out");
  // The account's cashier takes the till from whoever works it, as a download does (signing
  // in again, the migration run, the accounts of the settings).
  if (roll < 8) return signInAgain();
  backOfficeEndsTheSession();
}

void SyncModel::logInCashier(qint64 staffId) {
  const QDateTime at = QDateTime::currentDateTime();
  clockTrouble = faults;
  bool loggedIn = true;
  try {
    await(cashier_session::logIn(*h.api.settings, *shiftStore(), staffId, at, 60));
  } catch (const NetworkTimeException&) {
    loggedIn = false;
  }
  clockTrouble = false;
  ++sessionTally().logIns;
  say(QStringLiteral("cashier %1 logs in%2")
          .arg(staffId)
          .arg(loggedIn ? QString() : QStringLiteral(": no network time, not logged in")));
  if (!loggedIn) {
    // Nothing changed: whoever had the till still has it, with the shift as it was.
    EXPECT_EQ(h.api.peek(StorageKeys::sessionUserId),
              sessionCashier ? std::optional(QString::number(*sessionCashier)) : std::nullopt)
        << "a failed login changed the session";
    sessionsLeft(at, at, sessionCashier);
    onlyTheSessionsShiftOpen();
    return;
  }
  sessionsLeft(at, at);
  sessionCashier.reset();
  EXPECT_TRUE(pendingEnds.isEmpty()) << "a login with the network time left a shift open";
  const auto open = await(shiftStore()->currentSession(staffId));
  ASSERT_TRUE(open) << "logged in without a shift";
  sessionCashier = staffId;
  newShift(open->id, staffId);
  onlyTheSessionsShiftOpen();
}

void SyncModel::endCashierSession(const char* why) {
  const QDateTime at = QDateTime::currentDateTime();
  clockTrouble = faults;
  await(cashier_session::end(*h.api.settings, *shiftStore(), at));
  clockTrouble = false;
  ++sessionTally().logOuts;
  say(QStringLiteral("the session ends: %1").arg(QString::fromLatin1(why)));
  sessionCashier.reset();
  EXPECT_FALSE(h.api.peek(StorageKeys::sessionUserId));
  sessionsLeft(at, at);
  onlyTheSessionsShiftOpen();
}

void SyncModel::backOfficeEndsTheSession() {
  EXPECT_EQ(navigations, navigationsSeen) << "the session ended while the back office kept it";
  say(QStringLiteral("the back office ends the session"));
  h.server.endSessions();
  const QDateTime at = QDateTime::currentDateTime();
  // The next request meets the refusal as it is; the network clock may still fail.
  const bool wereOn = faults;
  faults = false;
  clockTrouble = wereOn;
  const auto outcome =
      await(h.repository()->syncAndUpdate(std::nullopt, SyncHarness::kPosId), 30s);
  EXPECT_TRUE(outcome.failed()) << "a pass went through on an ended session";
  ASSERT_TRUE(waitIdle());
  clockTrouble = false;
  faults = wereOn;
  EXPECT_GT(navigations, navigationsSeen) << "no sign-in page after the session ended";
  navigationsSeen = navigations;
  ++sessionTally().endedByTheBackOffice;
  sessionCashier.reset();
  EXPECT_FALSE(h.api.peek(StorageKeys::sessionUserId));
  sessionsLeft(at, std::nullopt);
  signInAgain();
}

void SyncModel::accountTookTheTill() {
  // The account's user is the back office's staff member 1, a cashier.
  EXPECT_EQ(h.api.peek(StorageKeys::sessionUserId), QStringLiteral("1"));
  sessionsLeft(lastLook, std::nullopt, 1);
  EXPECT_TRUE(pendingEnds.isEmpty()) << "the download left a shift open";
  const auto open = await(shiftStore()->currentSession(1));
  ASSERT_TRUE(open) << "the account's cashier has the till without a shift";
  if (!openShifts.contains(open->id)) newShift(open->id, 1);
  sessionCashier = 1;
  onlyTheSessionsShiftOpen();
}

void SyncModel::settleSessions() {
  // A cashier logs in, as one does at a till the next morning: whatever the till left ends at
  // the moment it was left.
  logInCashier(1 + rng.bounded(2));
  EXPECT_TRUE(pendingEnds.isEmpty());
}

void SyncModel::sessionsLeft(const QDateTime& at, const std::optional<QDateTime>& moment,
                             std::optional<qint64> keptStaff) {
  const qint64 from = at.toSecsSinceEpoch();
  const qint64 to = QDateTime::currentSecsSinceEpoch();
  QStringList expected;
  for (const auto& id : openShifts)
    if (!keptStaff || shiftStaff.value(id) != *keptStaff) expected << id;
  const auto rows = await(h.data.db->run([](db::Connection& c) {
    return c.select("SELECT id, end_session_time, left_at FROM sessions WHERE left_at IS NOT NULL");
  }));
  // A wipe took those agreed to be lost.
  pendingEnds.removeIf([this](const QString& id) { return !shifts.contains(id); });
  for (const auto& row : rows) {
    const QString id = row.value("id").toString();
    if (!shifts.contains(id)) continue;
    const qint64 left = row.value("left_at").toLongLong();
    if (!leftMoments.contains(id)) {
      EXPECT_TRUE(expected.contains(id)) << "left a shift it had not left: " << id.toStdString();
      if (moment) {
        EXPECT_EQ(left, moment->toSecsSinceEpoch()) << "left at another moment";
      } else {
        EXPECT_GE(left, from) << "left before the till moved on";
        EXPECT_LE(left, to);
      }
      leftMoments.insert(id, QDateTime::fromSecsSinceEpoch(left));
      openShifts.removeAll(id);
      pendingEnds.insert(id);
      ++sessionTally().shiftsLeft;
      say(QStringLiteral("  shift left %1").arg(id.left(8)));
    }
    if (row.value("end_session_time").isNull()) continue;
    if (pendingEnds.remove(id))
      EXPECT_EQ(row.value("end_session_time").toLongLong(), left)
          << "ended at another moment than it was left: " << id.toStdString();
  }
  for (const auto& id : expected) {
    EXPECT_TRUE(leftMoments.contains(id))
        << "the till moved on and left a shift open: " << id.toStdString();
    openShifts.removeAll(id);
  }
  if (!pendingEnds.isEmpty()) {
    ++sessionTally().endsWaitingForTime;
    say(QStringLiteral("  %1 shifts wait for the network time").arg(pendingEnds.size()));
  }
  lastLook = QDateTime::fromSecsSinceEpoch(to);
}

void SyncModel::onlyTheSessionsShiftOpen() {
  EXPECT_LE(openShifts.size(), 1);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM sessions WHERE end_session_time IS NULL AND left_at IS "
                    "NULL"),
            openShifts.size())
      << "open here beside the session's own shift";
}

void SyncModel::checkSessions() {
  EXPECT_EQ(navigations, navigationsSeen) << "the session ended while the back office kept it";
  EXPECT_TRUE(pendingEnds.isEmpty()) << "a shift the till left is still open here";
  onlyTheSessionsShiftOpen();
  // There: no shift the till left is open; each ended at the moment it was left, its end sent
  // as one moment and never again once the till had the back office's confirmation of it.
  auto& org = h.server.organization();
  QHash<QString, QSet<QString>> endsSent;
  for (const auto& request : h.server.requestsTo(FakeEndpoint::shiftsUpload))
    for (const auto& value : request.json().toArray()) {
      const auto shift = value.toObject();
      const QString id = shift.value("offline_id").toString();
      if (!shift.value("finished_at").isString()) continue;
      endsSent[id].insert(shift.value("finished_at").toString());
      EXPECT_FALSE(endConfirmedAt.contains(id) && request.receivedAt > endConfirmedAt[id])
          << "its end went up again after the back office had confirmed it: "
          << id.toStdString();
    }
  for (const auto& id : shifts) {
    EXPECT_LE(endsSent.value(id).size(), 1) << "its end went up as different moments";
    if (openShifts.contains(id) || !org.shifts.contains(id)) continue;
    const auto finished = org.shifts[id].body.value("finished_at");
    EXPECT_TRUE(finished.isString()) << "left by the till, open there: " << id.toStdString();
    if (finished.isString() && leftMoments.contains(id))
      EXPECT_EQ(QDateTime::fromString(finished.toString(), Qt::ISODateWithMs).toSecsSinceEpoch(),
                leftMoments[id].toSecsSinceEpoch())
          << "ended there at another moment than it was left: " << id.toStdString();
  }
  say(QStringLiteral("%1 sessions the back office ended, %2 network clock failures")
          .arg(sessionTally().endedByTheBackOffice)
          .arg(clockFailures));
}

void printSessionTally() {
  const auto& t = sessionTally();
  std::cout << "sync model sessions: " << t.logIns << " logins, " << t.logOuts
            << " sessions ended here, " << t.endedByTheBackOffice
            << " ended by the back office (refresh token refused) and signed in again, "
            << t.shiftsLeft << " shifts left, " << t.endsWaitingForTime
            << " times shifts left waited for the network time\n";
}

int envNumber(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok ? value : fallback;
}

TEST(SyncModel, RandomInterleavingsLeaveTheTillAndTheBackOfficeInStep) {
  const quint32 first = quint32(envNumber("KELVU_SYNC_MODEL_SEED", 20261215));
  const int runs = envNumber("KELVU_SYNC_MODEL_RUNS", 1);
  const int steps = envNumber("KELVU_SYNC_MODEL_STEPS", 40);
  QList<quint32> seeds;
  for (int run = 0; run < runs; ++run) seeds << first + quint32(run);
  // Seeds that once found a fault (a resend that dropped all payments but the first; a resend
  // whose answer was lost) stay fixed cases.
  if (!qEnvironmentVariableIsSet("KELVU_SYNC_MODEL_SEED") && runs == 1) seeds << 20261273 << 20261807;
  // Every seed runs, and each failing one is told with its steps; a fatal failure ends the
  // run, since the model it left cannot go on.
  const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failedRuns = 0;
  Tally tally;
  S::load(QStringLiteral("en"));
  for (const quint32 seed : seeds) {
    const int failuresBefore = result->total_part_count();
    {
      SyncModel model(seed);
      model.run(steps);
      if (!::testing::Test::HasFatalFailure()) model.settle();
      if (!::testing::Test::HasFatalFailure()) model.check();
      tally.add(model.tally);
      if (qEnvironmentVariableIsSet("KELVU_SYNC_MODEL_LOG"))
        std::cout << "sync model: seed " << seed << ":\n"
                  << model.log.join('\n').toStdString() << "\n";
      if (result->total_part_count() > failuresBefore) {
        ++failedRuns;
        std::cout << "sync model: seed " << seed << " failed after these steps:\n"
                  << model.log.join('\n').toStdString() << "\n";
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
  printSessionTally();
  std::cout << "sync model: " << seeds.size() << " seeds from " << first << ", " << steps
            << " steps each, " << failedRuns << " failed; " << tally.passes << " passes ("
            << tally.failedPasses << " failed), " << tally.blocks
            << " times the back office refused every upload for a few passes, " << tally.tooLarge
            << " passes with requests too large, " << tally.unavailableSpells
            << " times the back office was unavailable for uploads with records ("
            << tally.unavailablePasses << " passes met it, " << tally.unavailableAnswers
            << " answers), " << tally.refusedShifts << " shifts refused, " << tally.noIdAnswers
            << " answers without a usable id, " << tally.leftOutAnswers << " leaving records out, "
            << tally.strangerAnswers << " naming records not sent, " << tally.notTaken
            << " records listed as not taken, " << tally.olderVersions
            << " tills an earlier version left; at most " << tally.mostUploads
            << " uploads in one pass (bound " << kMaxUploadsPerPass << "); " << tally.logOuts
            << " log-outs, " << tally.wipes << " wipes, " << tally.lostAsAgreed
            << " records lost as agreed, " << tally.expiries << " token expiries, "
            << tally.refreshFaults << " failed refreshes; " << tally.failingRecords
            << " records the back office failed for good (answers met: "
            << tally.failingAnswers.value(409) << " 409, " << tally.failingAnswers.value(500)
            << " 500, " << tally.failingAnswers.value(413) << " 413), " << tally.listedFailing
            << " of them listed with their answer; " << tally.told << " refusals told; "
            << tally.refreshes << " refreshes, " << tally.passesWith401
            << " passes that met a 401\n";
}

}  // namespace
