// The cashier login over the real staff store, settings and shifts, and the fake back office for
// the staff refresh: the lists and the search, the debounced PIN check with its callbacks, the
// login's stored effects, and PINs kept through a refresh.
// ctest-label: integration
#include "application/cashier_login_form/cashier_login_form_bloc.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "domain/organizations/i_organizations_remote_repository.h"
#include "generated/messages.h"
#include "infrastructure/sessions/user_sessions_local_repository.h"
#include "infrastructure/staff/staff_repository.h"
#include "infrastructure/sync/sync_gate.h"
#include "support/api_harness.h"
#include "support/async.h"
#include "support/first_download_rig.h"
#include "support/qt_gtest_printers.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace kelvu::cashier_login_form_event;
using namespace std::chrono_literals;

namespace {

// A clock that fails at each reading, for the case where the PIN is right but the shift cannot get
// its start time.
class UnreachableTimeServer : public NetworkClock {
 public:
  QCoro::Task<QDateTime> now() override {
    throw NetworkTimeException(QStringLiteral("The time server cannot be reached"));
    // Never reached, but it makes the body a coroutine: the exception is then kept in the task and
    // thrown where the task is awaited. Without it the throw would leave now() at the call itself.
    co_return QDateTime();
  }
};

// Counts its calls; `check` runs inside the call.
struct Probe {
  // Counts the runs of the callbacks made below, so a test can tell "not called" from "called
  // once".
  int calls = 0;
  std::function<void()> check;
  // The callback keeps a pointer to this probe, so the probe must outlive the events that carry it
  // and must not be moved or copied in between.
  EventCallback callback() {
    return EventCallback([this] {
      ++calls;
      if (check) check();
    });
  }
};

// Keeps the order of the list, so comparing its result with a literal list checks the order as
// well as the members.
QList<qint64> idsOf(const QList<StaffUser>& staff) {
  QList<qint64> out;
  for (const auto& s : staff) out << s.id;
  return out;
}

// Each test gets its own back office, settings and database. The order of the fields matters: the
// staff repository is built from tdb, and the bloc, which uses all of them, is declared after them
// and so goes first.
class CashierLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only 4, 5 and 6 have a cashier id, so they are the cashiers the tests expect; two
    // administrators and a salesman are there to be left out. Vera (6) is a cashier with an empty
    // PIN.
    addStaff(1, "admin", "Dilnoza", "Karimova", true, false, std::nullopt, "");
    addStaff(2, "boss", "Rustam", "Aliev", true, false, std::nullopt, "");
    addStaff(3, "sam", "Sam", "Seller", false, true, std::nullopt, "");
    addStaff(4, "anna", "Anna", "Berg", false, false, 504, "0427");
    addStaff(5, "boris", "Boris", "Chen", false, false, 505, "1111");
    addStaff(6, "vera", "Vera", "Lobanova", false, false, 506, "");
    storeToken(api.server.accountClaims("admin"));
  }
  // The user id is the staff id plus 1000, so staff 4 belongs to user 1004 and a mix-up of the two
  // ids cannot go unnoticed. A missing cashier id is bound as an invalid QVariant, which is stored
  // as NULL.
  void addStaff(qint64 id, const char* username, const char* first, const char* last, bool admin,
                bool salesman, std::optional<qint64> cashier, const char* pin) {
    tdb.exec("INSERT INTO users (id, username, first_name, last_name) VALUES (?, ?, ?, ?)",
             {id + 1000, username, first, last});
    tdb.exec(
        "INSERT INTO staff_members (id, user_id, cashier_external_id, is_admin, "
        "is_salesman, password) VALUES (?, ?, ?, ?, ?, ?)",
        {id, id + 1000, cashier ? QVariant(*cashier) : QVariant(), admin, salesman, pin});
  }
  // Registers the account and stores a pair of tokens valid for an hour. The claims passed in end
  // up in the access token, where the form reads the user name.
  void storeToken(const QJsonObject& claims) {
    api.server.addAccount("admin", "secret");
    const auto pair = api.server.issueTokens(1h, claims);
    api.put("accessToken", pair.access);
    api.put("refreshToken", pair.refresh);
  }
  // Replaces the bloc with a fresh one over the same settings and database, so a test can call it
  // again after changing a setting. The shift repository takes the clock given here; by default it
  // is the terminal's own.
  void start(std::shared_ptr<NetworkClock> clock = std::make_shared<LocalNetworkClock>(),
             ExclusiveSync exclusive = {}) {
    bloc = std::make_shared<CashierLoginFormBloc>(
        staff, api.settings, std::make_shared<UserSessionsLocalRepository>(tdb.db, clock),
        appInjector().get<IOrganizationsRemoteRepository>(), std::move(exclusive));
  }
  // Asks for the stored staff and waits for the answer. Not loading is not enough as a sign, since
  // it may hold before the event is handled; at least one state change after the call is needed
  // too.
  void load() {
    const int before = loads;
    // A second load() on the same bloc connects again, so one change may then add two to the
    // count. That is why the wait compares with the earlier count and expects no exact number. The
    // connection ends with the bloc, its context object.
    QObject::connect(bloc.get(), &BlocBase::stateChanged, bloc.get(), [this] { ++loads; });
    bloc->add(FetchedAllStaffMembersList{});
    ASSERT_TRUE(waitUntil([&] { return loads > before && !bloc->isLoading(); }));
  }
  // Waits until the choice is in the state, so that a PIN typed next is checked against this
  // member. A failed ASSERT leaves only this helper, and the test goes on.
  void select(qint64 id) {
    bloc->staffMemberSelected(id);
    ASSERT_TRUE(waitUntil([&] { return bloc->selectedStaffId() == id; }));
  }
  // Sends the PIN events at once and waits until the check shows `error`.
  void type(
      const QList<PinputChanged>& events, bool error,
      const std::function<bool()>& done = [] { return true; }) {
    // No wait between the events: they fall within one debounce period, as with fast typing.
    for (const auto& e : events) bloc->add(e);
    ASSERT_TRUE(waitUntil([&] { return bloc->passwordError() == error && done(); }));
  }
  // A shift is open as long as its end is NULL.
  qint64 openShiftsOf(qint64 id) {
    return tdb
        .scalar("SELECT COUNT(*) FROM sessions WHERE staff_id = ? AND end_session_time IS NULL",
                {id})
        .toLongLong();
  }

  ApiHarness api;
  TempAppDatabase tdb;
  std::shared_ptr<StaffRepository> staff = std::make_shared<StaffRepository>(tdb.db);
  std::shared_ptr<CashierLoginFormBloc> bloc;
  int loads = 0;
};

// The token decides only the signed-in user name. A missing token or claim is no failure, while a
// token that cannot be read, or a claim of the wrong type, is one.
TEST_F(CashierLoginTest, TheListHoldsEveryMemberAndPicksOutTheCashiersAndTheSignedInAccount) {
  start();
  load();
  const auto& s = bloc->state();
  EXPECT_EQ(s.staffMembers.size(), 6);
  EXPECT_EQ(idsOf(s.cashiers), (QList<qint64>{4, 5, 6}));
  EXPECT_EQ(s.filteredCashiers, s.cashiers);
  EXPECT_EQ(s.tokenUsername, "admin");
  EXPECT_FALSE(s.isFailed);

  // No token means the stored one is erased; the user name is compared only where no failure is
  // expected.
  struct Case {
    const char* name;
    std::optional<QString> token;
    bool failed;
    std::optional<QString> username;
  };
  const QList<Case> cases = {
      {"no token", std::nullopt, false, std::nullopt},
      {"no user name claim", FakeBackOffice::makeJwt(QDateTime::currentDateTimeUtc().addDays(1)),
       false, std::nullopt},
      {"not a token", "not-a-token", true, std::nullopt},
      {"a user name that is a number",
       FakeBackOffice::makeJwt(QDateTime::currentDateTimeUtc().addDays(1), "access",
                               QJsonObject{{"username", 42}}),
       true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.token)
      api.put("accessToken", *c.token);
    else
      api.erase("accessToken");
    // A new bloc for each case, so neither a user name nor an error from the case before can be
    // mistaken for this one's.
    start();
    load();
    EXPECT_EQ(bloc->isFailed(), c.failed) << bloc->errorMessage().toStdString();
    if (c.failed)
      EXPECT_FALSE(bloc->errorMessage().isEmpty());
    else
      EXPECT_EQ(bloc->state().tokenUsername, c.username);
  }
}

TEST_F(CashierLoginTest, TheSearchLooksAtCashiersOnlyAndAReloadClearsIt) {
  start();
  load();
  // The search ignores case and looks inside words: "erg" finds Berg, and "B" finds Berg, Boris
  // and Lobanova. "vera lob" runs over the first and last name together. "dil" fits only the
  // administrator Dilnoza, so it finds nobody.
  const QList<std::pair<QString, QList<qint64>>> cases = {
      {"ANN", {4}}, {"erg", {4}},      {"B", {4, 5, 6}}, {"BORIS", {5}},
      {"dil", {}},  {"vera lob", {6}}, {"", {4, 5, 6}},
  };
  for (const auto& [query, expected] : cases) {
    bloc->searchQueryChanged(query);
    ASSERT_TRUE(waitUntil([&, q = query] { return bloc->searchQuery() == q; }));
    EXPECT_EQ(idsOf(bloc->state().filteredCashiers), expected) << query.toStdString();
  }
  // Narrows the list to one cashier first, so the reload has both a query and a shortened list to
  // reset.
  bloc->searchQueryChanged("anna");
  ASSERT_TRUE(waitUntil([&] { return bloc->searchQuery() == "anna"; }));
  load();
  EXPECT_EQ(bloc->searchQuery(), "");
  EXPECT_EQ(idsOf(bloc->state().filteredCashiers), (QList<qint64>{4, 5, 6}));
}

// The PIN of Anna (4) is 0427. A wrong entry of four digits shows the error without a callback; a
// longer one calls onError and leaves the error off.
TEST_F(CashierLoginTest, OnlyTheLastEntryOfABurstIsCheckedAndTheCallbacksFollowItsLength) {
  start();
  load();
  select(4);
  // Each case starts from the error look the one before left.
  struct Case {
    const char* name;
    QStringList burst;
    bool error;
    int onErrorCalls;
  };
  // The expected error alternates between true and false, so from the second case on the wait ends
  // only once this case's own check has changed it. Keep that alternation when adding a case.
  const QList<Case> cases = {
      // Checked alone, the five digits would call onError.
      {"a burst ending in a wrong PIN", {"0", "04271", "0428"}, true, 0},
      {"three digits", {"042"}, false, 0},
      {"a wrong PIN of four", {"0428"}, true, 0},
      {"a wrong PIN of five", {"04281"}, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Probe onError, onSuccess;
    QList<PinputChanged> events;
    for (const auto& pin : c.burst)
      events << PinputChanged{pin, onError.callback(), onSuccess.callback()};
    // Waits for the callback count together with the error, so the test does not depend on which
    // of the two comes first.
    type(events, c.error, [&] { return onError.calls == c.onErrorCalls; });
    EXPECT_EQ(onError.calls, c.onErrorCalls);
    EXPECT_EQ(onSuccess.calls, 0);
  }
  // Nobody selected, or a member without a PIN of their own: never a match.
  Probe onSuccess;
  // 0427 is the right PIN for Anna, so only the missing selection can make the next check fail.
  bloc->unselectStaffMember();
  type({PinputChanged{"0427", {}, onSuccess.callback()}}, true);
  // Takes the error off again with a short entry, so that the next wait for an error needs a new
  // check.
  type({PinputChanged{"04", {}, {}}}, false);
  select(6);
  type({PinputChanged{"0000", {}, onSuccess.callback()}}, true);
  EXPECT_EQ(onSuccess.calls, 0);
  // None of the entries above, right digits without a selection included, has stored a session.
  EXPECT_EQ(api.peek("sessionUserId"), std::nullopt);
}

// The till passes to the cashier who typed the PIN: the shift of the cashier it had before, and
// the new cashier's own earlier one, end at that moment, and a new shift begins.
TEST_F(CashierLoginTest, TheRightPinStoresTheSessionAndTheDelayAndOpensAShiftBeforeGoingOn) {
  // A value other than the 60 expected below, so the 60 must come from the login.
  api.put("secondsForLock", "-1");
  api.put("sessionUserId", "5");
  // Both shifts are open and marked as sent. The login has to end them and set synced back to 0,
  // or their ends would not be sent.
  tdb.exec(
      "INSERT INTO sessions (id, staff_id, start_session_time, synced) VALUES "
      "('borises', 5, 1700000000, 1), ('annas', 4, 1690000000, 1)");
  start();
  load();
  select(4);
  // Set up before the PIN is typed, so that it sees what the login logs.
  LogCapture log;
  Probe onSuccess;
  const qint64 typed = QDateTime::currentSecsSinceEpoch();
  // Runs inside onSuccess, so it proves that the session, the lock delay and the shifts were
  // written before the form goes on, not merely soon after.
  onSuccess.check = [&] {
    EXPECT_EQ(api.settings->getString("sessionUserId"), "4");
    EXPECT_EQ(api.settings->getInt("secondsForLock"), 60);
    EXPECT_EQ(openShiftsOf(4), 1);
    EXPECT_EQ(openShiftsOf(5), 0);
    // Counts the old shifts that are unsent and ended between the typing and now; 2 means both
    // Boris's and Anna's earlier one.
    EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM sessions WHERE id IN ('borises', 'annas') AND "
                         "synced = 0 AND end_session_time BETWEEN ? AND ?",
                         {typed, QDateTime::currentSecsSinceEpoch()})
                  .toInt(),
              2)
        << "ended at the login, to go up with their ends";
  };
  bloc->add(PinputChanged{"0427", {}, onSuccess.callback()});
  ASSERT_TRUE(waitUntil([&] { return onSuccess.calls == 1; }));
  EXPECT_FALSE(bloc->passwordError());
  EXPECT_FALSE(log.contains("0427"));
  // The state and the event can both be turned into text, so neither may carry the digits. The
  // event gives just their number.
  EXPECT_FALSE(bloc->state().toString().contains("0427"));
  EXPECT_EQ((PinputChanged{"0427", {}, {}}).toString(),
            "CashierLoginFormEvent.pinputChanged(pin: <4 characters>, onError: null, onSuccess: "
            "null)");
}

// 1111 is the right PIN for Boris, so what fails is the opening of the shift. The session must not
// be stored then, or the till would have a cashier without a shift.
TEST_F(CashierLoginTest, ALoginThatCannotOpenTheShiftIsReportedAndLeavesNoSession) {
  start(std::make_shared<UnreachableTimeServer>());
  load();
  select(5);
  Probe onSuccess;
  bloc->add(PinputChanged{"1111", {}, onSuccess.callback()});
  // The error is the end of this path, since onSuccess is not to be called.
  ASSERT_TRUE(waitUntil([&] { return !bloc->loginErrorMessage().isEmpty(); }));
  EXPECT_EQ(bloc->loginErrorMessage(),
            S().errorOccurred(QStringLiteral("The time server cannot be reached")));
  EXPECT_EQ(onSuccess.calls, 0);
  EXPECT_EQ(api.peek("sessionUserId"), std::nullopt);
  EXPECT_EQ(openShiftsOf(5), 0);
}

TEST_F(CashierLoginTest, ARefreshFromTheServerKeepsThePinsHeldHere) {
  // The server's staff: 1 an administrator and cashier, 2 and 3 cashiers, 4 a salesman, users
  // from 1001 on. This terminal holds 2 with a PIN of its own, and 9 the server no longer lists.
  tdb.exec("DELETE FROM staff_members");
  // Replaces the staff from SetUp, so that ids 1 to 4 mean the server's staff from here on.
  tdb.exec("DELETE FROM users");
  tdb.exec(
      "INSERT INTO users (id, username, first_name, last_name) VALUES "
      "(1002, 'cashier1', 'C', 'One'), (77, 'gone', 'G', 'O')");
  tdb.exec(
      "INSERT INTO staff_members (id, user_id, cashier_external_id, password) VALUES "
      "(2, 1002, 502, '9999'), (9, 77, 509, '5555')");
  api.put("selectedOrganizationId", "1");
  api.put("selectedPosTerminalId", "1");
  // The refresh signs its request with this token, so it must be one the fake server issued.
  api.put("accessToken", api.server.issueTokens().access);
  start();
  load();
  bloc->add(FetchedAllRemoteStaffMembersList{});
  // Waits for the loading to begin before waiting for its end. Otherwise the second wait could be
  // over before the event was handled.
  ASSERT_TRUE(waitUntil([&] { return bloc->isLoading(); }));
  ASSERT_TRUE(waitUntil([&] { return !bloc->isLoading(); }, 30s));
  ASSERT_FALSE(bloc->isFailed()) << bloc->errorMessage().toStdString();

  const auto pin = [&](qint64 id) {
    return tdb.scalar("SELECT password FROM staff_members WHERE id = ?", {id}).toString();
  };
  EXPECT_EQ(pin(2), "9999");
  EXPECT_EQ(pin(9), "5555");
  // Staff 3 had no row here, so the PIN was made by the refresh: four digits for a cashier, while
  // the salesman (4) below gets none.
  EXPECT_TRUE(QRegularExpression("^[0-9]{4}$").match(pin(3)).hasMatch());
  EXPECT_EQ(pin(4), "");
  EXPECT_TRUE(QRegularExpression("^[0-9]{4}$").match(pin(1)).hasMatch());
  // Sorted because the test sets no rule for the order. Staff 9 stays among the cashiers although
  // the server does not list it.
  auto cashiers = idsOf(bloc->state().cashiers);
  std::sort(cashiers.begin(), cashiers.end());
  EXPECT_EQ(cashiers, (QList<qint64>{1, 2, 3, 9}));

  // A failure keeps the lists and says why.
  const auto before = bloc->state().staffMembers;
  api.server.addFault(FakeEndpoint::staff, {.reply = FakeReply::detail(502, "Staff are resting")});
  bloc->add(FetchedAllRemoteStaffMembersList{});
  ASSERT_TRUE(waitUntil([&] { return bloc->isFailed(); }, 30s));
  EXPECT_EQ(bloc->errorMessage(),
            BadRequestException(QJsonObject{{"detail", "Staff are resting"}}, 502).message());
  EXPECT_EQ(bloc->state().staffMembers, before);

  // Without a selected terminal nothing is asked.
  api.server.clearFaults();
  // From here the count of requests covers only the next event, and with the fault gone only the
  // missing terminal can stop it.
  api.server.clearRequests();
  api.erase("selectedPosTerminalId");
  bloc->add(FetchedAllRemoteStaffMembersList{});
  // Waits for the message, as the failed state still stands from the 502 before.
  ASSERT_TRUE(waitUntil([&] { return bloc->errorMessage() == S().terminalSignInDataMissing(); }));
  EXPECT_FALSE(bloc->isLoading());
  EXPECT_EQ(api.server.countOf(FakeEndpoint::staff), 0);
}

// The staff download writes the organisation's staff: a log-out's wipe waits until it has
// written them, and a download that comes while the till is emptied is turned away, asking
// nothing.
TEST_F(CashierLoginTest, TheStaffDownloadTakesItsTurnAmongTheSynchronisations) {
  // With the tables empty, the number of members is the number the download has written.
  tdb.exec("DELETE FROM staff_members");
  tdb.exec("DELETE FROM users");
  api.put("selectedOrganizationId", "1");
  api.put("selectedPosTerminalId", "1");
  api.put("accessToken", api.server.issueTokens().access);
  SyncGate gate;
  // The bloc enters the gate through this function before it downloads; the wipe below shuts the
  // same gate.
  start(std::make_shared<LocalNetworkClock>(), [&gate] { return gate.enter(); });
  const auto members = [&] { return tdb.scalar("SELECT COUNT(*) FROM staff_members").toInt(); };

  std::function<void()> release;
  // Holds back the first staff answer, so the download stays under way until release() is called.
  api.server.addFault(FakeEndpoint::staff, {.times = 1, .hold = [&](std::function<void()> send) {
                                              release = std::move(send);
                                            }});
  bloc->add(FetchedAllRemoteStaffMembersList{});
  // Once release is set the request has reached the server, so the download already has its place
  // at the gate.
  ASSERT_TRUE(waitUntil([&] { return bool(release); }));
  // A count no query can give, so a callback that never ran cannot pass for an empty table.
  int membersWhenShut = -1;
  std::shared_ptr<void> shut;
  // Asks for the gate while the answer is still held. The members are counted at the moment the
  // gate is shut: the full staff proves that the wipe waited for the write.
  Running wipe(gate.shut(), [&](SyncGate::Pass& pass) {
    shut = std::move(pass);
    membersWhenShut = members();
  });
  release();
  ASSERT_TRUE(waitUntil([&] { return bool(shut); }));
  EXPECT_EQ(membersWhenShut, api.server.organization().staff.size());

  api.server.clearRequests();
  // The gate is still shut here, because the test keeps the pass in shut.
  bloc->add(FetchedAllRemoteStaffMembersList{});
  ASSERT_TRUE(waitUntil([&] { return bloc->errorMessage() == S().tillIsBeingLoggedOut(); }));
  EXPECT_FALSE(bloc->isLoading());
  // Opens the gate again before the requests are counted. A download that had been put off instead
  // of turned away would now run and show up in the count.
  shut.reset();
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(api.server.countOf(FakeEndpoint::staff), 0);
}

}  // namespace
