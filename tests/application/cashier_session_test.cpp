// The session cashier and the shifts the till leaves. A change of cashier, a log-out and the
// account's cashier taking the till are each one step for a kill: a process killed between any
// two of their writes starts again with the old cashier and the shift as it was, or with the new
// state whole, never a cashier without a shift. A time server that takes its time widens
// nothing. The back office ending the account's session, through the real token refresh against
// the fake back office: the cashier's session ends at that moment as at a log-out, the shifts
// open then end then, and the till's unsent sales stay. A refresh the server fails ends nothing.
// ctest-label: integration
#include "application/auth/cashier_session.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "application/auth/auth_bloc.h"
#include "core/storage/storage_helper.h"
#include "infrastructure/organizations/organization_local_repository.h"
#include "infrastructure/sessions/user_sessions_local_repository.h"
#include "infrastructure/staff/staff_repository.h"
#include "infrastructure/sync/sync_backlog_repository.h"
#include "infrastructure/sync/till_owner_repository.h"
#include "infrastructure/terminal/terminal_repository_impl.h"
#include "support/api_calls.h"
#include "support/api_harness.h"
#include "support/async.h"
#include "support/first_download_rig.h"
#include "support/kill_before_writes.h"
#include "support/sales_data.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

// The cashier who holds the till, the one who takes it, and how far the time server's clock is
// ahead of the terminal's.
constexpr qint64 kHolder = 2;
constexpr qint64 kTaker = 3;
constexpr qint64 kLeadSeconds = 90;

class LeadingClock : public NetworkClock {
 public:
  QCoro::Task<QDateTime> now() override {
    co_return QDateTime::currentDateTime().addSecs(kLeadSeconds);
  }
};

// A time server that answers once let through.
class HeldClock : public NetworkClock {
 public:
  QCoro::Task<QDateTime> now() override {
    ++asked;
    co_await gate.wait();
    if (fails) throw NetworkTimeException(QStringLiteral("No answer from the time server"));
    co_return QDateTime::currentDateTime().addSecs(kLeadSeconds);
  }
  test::Gate gate;
  int asked = 0;
  bool fails = false;
};

// ---- The child: one change, killed before its next write

const char* const kChangeFolderVariable = "KELVU_CASHIER_CHANGE_CHILD_DIR";
const char* const kChangeVariable = "KELVU_CASHIER_CHANGE_CHILD_CHANGE";
const char* const kWritesVariable = "KELVU_CASHIER_CHANGE_CHILD_WRITES";
const char* const kAtVariable = "KELVU_CASHIER_CHANGE_CHILD_AT";

void changeUntilKilled(const QString& folder) {
  int argc = 1;
  char name[] = "cashier_change_child";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  auto db = std::make_shared<AppDatabase>(test::testDatabaseOptions(folder));
  await(db->waitForMigration());
  countCommitsAsWrites(*db);
  auto settings = settingsFileIn(folder, true);
  UserSessionsLocalRepository sessions(db, std::make_shared<LeadingClock>());
  const QDateTime at =
      QDateTime::fromSecsSinceEpoch(qEnvironmentVariable(kAtVariable).toLongLong());
  const QString change = qEnvironmentVariable(kChangeVariable);
  killBeforeWrite(qEnvironmentVariableIntValue(kWritesVariable));
  if (change == QLatin1String("logIn"))
    await(cashier_session::logIn(*settings, sessions, kTaker, at));
  else if (change == QLatin1String("takeOver"))
    await(cashier_session::takeOver(*settings, sessions, kTaker, at));
  else
    await(cashier_session::end(*settings, sessions, at));
}

// It runs before main() when the test starts it, so it never shows up among the tests.
const bool g_cashierChangeChild = [] {
  const QString folder = qEnvironmentVariable(kChangeFolderVariable);
  if (folder.isEmpty()) return false;
  changeUntilKilled(folder);
  std::_Exit(0);
}();

// ---- The till before the change, and after the start that follows it

struct Till {
  explicit Till(const QString& folder)
      : data(folder),
        db(data.db),
        settings(settingsFileIn(folder)),
        sessions(
            std::make_shared<UserSessionsLocalRepository>(db, std::make_shared<LeadingClock>())) {}
  void exec(const QString& sql, const QVariantList& params = {}) {
    await(db->run([&](db::Connection& c) { c.execute(sql, params); }));
  }
  QList<db::SqlRow> rows(const QString& sql, const QVariantList& params = {}) {
    return await(db->run([&](db::Connection& c) { return c.select(sql, params); }));
  }
  // The start-up check, as the program runs it first; gives where it sends the till.
  QString start() {
    AuthBloc bloc(std::make_shared<TerminalRepositoryImpl>(db),
                  std::make_shared<OrganizationLocalRepository>(db), settings,
                  std::make_shared<StaffRepository>(db), sessions, db,
                  std::make_shared<SyncBacklogRepository>(db),
                  std::make_shared<TillOwnerRepository>(db));
    bloc.add(auth_event::CheckedAuth{});
    EXPECT_TRUE(waitUntil([&] { return bloc.status() != QLatin1String("initial"); }));
    EXPECT_TRUE(waitIdle());
    return bloc.status();
  }

  test::SalesData data;
  std::shared_ptr<AppDatabase> db;
  std::shared_ptr<StorageHelper> settings;
  std::shared_ptr<UserSessionsLocalRepository> sessions;
};

// The holder's shift, started an hour ago and already sent.
const qint64 kShiftStart = QDateTime::currentSecsSinceEpoch() + kLeadSeconds - 3600;

void seed(const QString& folder) {
  Till till(folder);
  till.exec("INSERT INTO terminals (id, name, theme_mode) VALUES (3, 'Till 3', 'dark')");
  till.exec(
      "INSERT INTO organizations (id, name, status, has_clients, multi_buyer, "
      "customize_cart_price, app_sync_interval) VALUES (7, 'Shop', 1, 1, 0, 1, 5)");
  for (const qint64 id : {kHolder, kTaker}) till.data.addStaff(id, QStringLiteral("A"), id + 500);
  till.exec(
      "INSERT INTO sessions (id, staff_id, start_session_time, synced) VALUES "
      "('held', ?, ?, 1)",
      {kHolder, kShiftStart});
  auto& s = *till.settings;
  await(s.setSecureString(StorageKeys::accessToken, "a.b.c"));
  await(s.setSecureString(StorageKeys::refreshToken, "r.s.t"));
  ASSERT_TRUE(await(s.setInt(StorageKeys::selectedOrganizationId, 7)));
  ASSERT_TRUE(await(s.setInt(StorageKeys::selectedPosTerminalId, 3)));
  ASSERT_TRUE(await(s.setString(StorageKeys::lastSyncDate, "2026-12-01T09:00:00.000")));
  ASSERT_TRUE(await(s.setBool(StorageKeys::passcodeSaved)));
  ASSERT_TRUE(await(s.setInt(StorageKeys::secondsForLock, -1)));
  await(s.setSecureString(StorageKeys::sessionUserId, QString::number(kHolder)));
}

enum class Outcome { before, after };

// Where the till is after the start, checked whole: the holder and their shift as they were,
// or the change done at its moment.
Outcome expectWhole(Till& till, const QString& change, const QDateTime& at, const QString& page) {
  const auto session =
      cashier_session::staffIdOf(await(till.settings->getSecureString(StorageKeys::sessionUserId)));
  const auto lock = till.settings->getInt(StorageKeys::secondsForLock);
  const auto held = till.rows("SELECT * FROM sessions WHERE id = 'held'").value(0);
  const auto taken = till.rows("SELECT * FROM sessions WHERE staff_id = ?", {kTaker});
  // Never a cashier without a shift of theirs going on.
  if (session)
    EXPECT_TRUE(await(till.sessions->currentSession(*session))) << "a cashier without a shift";
  if (session == kHolder) {
    EXPECT_EQ(page, "authenticated");
    EXPECT_TRUE(held.value("left_at").isNull());
    EXPECT_TRUE(held.value("end_session_time").isNull());
    EXPECT_EQ(held.value("synced").toInt(), 1) << "the holder's shift changed";
    EXPECT_TRUE(taken.isEmpty());
    EXPECT_EQ(lock, -1);
    return Outcome::before;
  }
  // Left at the moment of the change, ended at that moment in the time server's time.
  EXPECT_EQ(held.value("left_at").toLongLong(), at.toSecsSinceEpoch());
  EXPECT_EQ(held.value("end_session_time").toLongLong(), at.toSecsSinceEpoch() + kLeadSeconds);
  EXPECT_EQ(held.value("synced").toInt(), 0) << "its end goes up";
  if (change == QLatin1String("end")) {
    EXPECT_EQ(session, std::nullopt);
    EXPECT_EQ(page, "cashierNotSelected");
    EXPECT_EQ(lock, std::nullopt);
    EXPECT_TRUE(taken.isEmpty());
    return Outcome::after;
  }
  EXPECT_EQ(session, kTaker) << "the till without its cashier";
  EXPECT_EQ(page, "authenticated");
  if (change == QLatin1String("logIn")) EXPECT_EQ(lock, cashier_session::kLoginLockSeconds);
  EXPECT_EQ(taken.size(), 1);
  if (!taken.isEmpty()) {
    EXPECT_TRUE(taken[0].value("end_session_time").isNull());
    EXPECT_TRUE(taken[0].value("left_at").isNull());
    EXPECT_NEAR(taken[0].value("start_session_time").toLongLong(),
                QDateTime::currentSecsSinceEpoch() + kLeadSeconds, 30);
  }
  return Outcome::after;
}

TEST(CashierSession, AChangeKilledBetweenAnyTwoWritesStartsAgainBeforeItOrWhole) {
  for (const char* change : {"logIn", "takeOver", "end"}) {
    bool before = false, after = false;
    int kills = 0;
    for (int writes = 0;; ++writes) {
      SCOPED_TRACE(testing::Message() << change << ", killed before write " << writes + 1);
      ASSERT_LT(writes, 12) << "the change never ended";
      QTemporaryDir dir;
      seed(dir.path());
      const QDateTime at = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 5);

      QProcess child;
      auto env = QProcessEnvironment::systemEnvironment();
      env.insert(kChangeFolderVariable, dir.path());
      env.insert(kChangeVariable, QString::fromLatin1(change));
      env.insert(kWritesVariable, QString::number(writes));
      env.insert(kAtVariable, QString::number(at.toSecsSinceEpoch()));
      child.setProcessEnvironment(env);
      child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      child.setStandardOutputFile(QProcess::nullDevice());
      child.start(QCoreApplication::applicationFilePath(), {});
      ASSERT_TRUE(child.waitForStarted());
      ASSERT_TRUE(child.waitForFinished(60000));
      const bool killed = child.exitStatus() == QProcess::CrashExit;
      if (!killed) ASSERT_EQ(child.exitCode(), 0);

      Till till(dir.path());
      const QString page = till.start();
      EXPECT_FALSE(till.settings->getString(StorageKeys::cashierChange)) << "left unsettled";
      (expectWhole(till, QString::fromLatin1(change), at, page) == Outcome::before ? before
                                                                                   : after) = true;
      if (!killed) break;
      ++kills;
    }
    SCOPED_TRACE(change);
    // The shifts and at least one setting: there was something to cut short.
    EXPECT_GE(kills, 2);
    EXPECT_TRUE(before && after);
  }
}

TEST(CashierSession, NothingChangesWhileTheTimeServerIsAwaitedNorWhenItFails) {
  for (const char* change : {"logIn", "takeOver"}) {
    for (const bool fails : {false, true}) {
      SCOPED_TRACE(testing::Message() << change << (fails ? ", no time server" : ""));
      QTemporaryDir dir;
      seed(dir.path());
      Till till(dir.path());
      auto clock = std::make_shared<HeldClock>();
      clock->fails = fails;
      UserSessionsLocalRepository sessions(till.db, clock);
      const QDateTime at = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 5);
      auto task = QString::fromLatin1(change) == QLatin1String("logIn")
                      ? cashier_session::logIn(*till.settings, sessions, kTaker, at)
                      : cashier_session::takeOver(*till.settings, sessions, kTaker, at);
      ASSERT_TRUE(waitUntil([&] { return clock->asked > 0; }));
      ASSERT_TRUE(waitIdle());
      EXPECT_EQ(expectWhole(till, change, at, "authenticated"), Outcome::before);
      clock->gate.open();
      if (fails) {
        EXPECT_THROW(await(std::move(task)), NetworkTimeException);
        EXPECT_EQ(expectWhole(till, change, at, "authenticated"), Outcome::before);
      } else {
        await(std::move(task));
        EXPECT_EQ(expectWhole(till, change, at, "authenticated"), Outcome::after);
      }
    }
  }
}

TEST(CashierSession, TheBackOfficeEndingTheSessionEndsTheCashiersShiftThenAndKeepsTheSales) {
  struct Case {
    const char* name;
    std::optional<FakeReply> refreshReply;  // none: the refresh token is refused
    bool ends;
  } cases[] = {
      {"the refresh token refused", std::nullopt, true},
      {"the refresh failed by the server", FakeReply::detail(502, "Bad Gateway"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ApiHarness api;
    TempAppDatabase tdb;
    int signInPages = 0;
    appInjector().registerSingleton<ISignInNavigator>(std::make_shared<SessionEndedNavigator>(
        [&] { return api.settings; },
        [&] {
          return std::make_shared<UserSessionsLocalRepository>(
              tdb.db, std::make_shared<LocalNetworkClock>());
        },
        [&] { ++signInPages; }));
    tdb.exec("INSERT INTO users (id, username, first_name, last_name) VALUES (102, 'm', 'M', 'K')");
    tdb.exec("INSERT INTO staff_members (id, user_id, cashier_external_id, password) VALUES "
             "(2, 102, 502, '1234')");
    // Her shift, there without its end; and a sale not sent yet.
    tdb.exec("INSERT INTO sessions (id, staff_id, start_session_time, synced) VALUES "
             "('hers', 2, 1700000000, 1)");
    tdb.exec("INSERT INTO orders (id, cart_id, staff_id, total_price, "
             "total_price_without_discount, date) VALUES ('unsent', 1, 2, 10, 10, 1700000100)");
    api.signIn();
    api.put(StorageKeys::sessionUserId, "2");
    api.put(StorageKeys::secondsForLock, "60");
    api.put(StorageKeys::selectedOrganizationId, "1");
    if (c.refreshReply)
      api.server.addFault("/token-refresh/", FakeFault{c.refreshReply});
    else
      api.server.endSessions();
    api.server.expireAccessTokens();

    const qint64 refused = QDateTime::currentSecsSinceEpoch();
    EXPECT_TRUE(failureIn(outcomeOf(api.client()->get("/v1.0/account/"))));
    ASSERT_TRUE(waitIdle());
    const QVariant end = tdb.scalar("SELECT end_session_time FROM sessions WHERE id = 'hers'");
    EXPECT_EQ(signInPages > 0, c.ends);
    EXPECT_EQ(api.peek(StorageKeys::sessionUserId).has_value(), !c.ends);
    EXPECT_EQ(api.peek(StorageKeys::secondsForLock).has_value(), !c.ends);
    if (c.ends) {
      EXPECT_GE(end.toLongLong(), refused);
      EXPECT_LE(end.toLongLong(), QDateTime::currentSecsSinceEpoch());
      EXPECT_EQ(tdb.scalar("SELECT synced FROM sessions WHERE id = 'hers'").toInt(), 0)
          << "its end goes up";
    } else {
      EXPECT_TRUE(end.isNull());
    }
    EXPECT_TRUE(tdb.scalar("SELECT external_id FROM orders WHERE id = 'unsent'").isNull())
        << "the sale stays, to go up after the next sign-in";
    // An ended session stays ended through a restart: its tokens go. The rest of the till stays.
    EXPECT_EQ(api.peek(StorageKeys::accessToken).has_value(), !c.ends);
    EXPECT_EQ(api.peek(StorageKeys::refreshToken).has_value(), !c.ends);
    EXPECT_TRUE(api.peek(StorageKeys::selectedOrganizationId)) << "nothing else is cleared";
  }
}

}  // namespace
