// The start-up decision over the real encrypted database and settings store: every outcome, the
// wipe only of a store that really holds nothing usable, failures that wipe nothing and can be
// tried again, and the end of a cashier's session.
// ctest-label: integration
#include "application/auth/auth_bloc.h"

#include <gtest/gtest.h>

#include "core/storage/storage_helper.h"
#include "infrastructure/organizations/organization_local_repository.h"
#include "infrastructure/sessions/user_sessions_local_repository.h"
#include "infrastructure/staff/staff_repository.h"
#include "infrastructure/sync/sync_backlog_repository.h"
#include "infrastructure/sync/till_owner_repository.h"
#include "infrastructure/terminal/terminal_repository_impl.h"
#include "support/async.h"
#include "support/first_download_rig.h"
#include "support/in_memory_secure_store.h"
#include "support/qt_gtest_printers.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using namespace kelvu::test;

namespace {

QString stateText(const AuthState& s) { return valueText(s); }

// A terminal store whose reads fail until told otherwise.
class FailingTerminals : public TerminalRepositoryImpl {
 public:
  using TerminalRepositoryImpl::TerminalRepositoryImpl;
  QCoro::Task<QList<Terminal>> getTerminals() override {
    if (failures > 0) {
      --failures;
      throw LocalFailureException(QStringLiteral("database disk image is malformed"));
    }
    co_return co_await TerminalRepositoryImpl::getTerminals();
  }
  int failures = 0;
};

// A network clock that cannot be reached.
class UnreachableClock : public NetworkClock {
 public:
  QCoro::Task<QDateTime> now() override {
    throw NetworkTimeException(QStringLiteral("The time server cannot be reached"));
    co_return QDateTime();
  }
};

const QHash<QString, QString> kSetUp = {{"accessToken", "a.b.c"},
                                        {"refreshToken", "r.s.t"},
                                        {"selectedOrganizationId", "7"},
                                        {"selectedPosTerminalId", "3"},
                                        {"lastSyncDate", "2026-12-01T09:00:00.000"}};

class AuthBlocTest : public ::testing::Test {
 protected:
  void start(QHash<QString, QString> stored, std::shared_ptr<NetworkClock> clock = {}) {
    settings = makeTestSettings(std::move(stored));
    terminals = std::make_shared<FailingTerminals>(tdb.db);
    sessions = std::make_shared<UserSessionsLocalRepository>(
        tdb.db,
        clock ? clock : std::shared_ptr<NetworkClock>(std::make_shared<LocalNetworkClock>()));
    bloc = std::make_shared<AuthBloc>(
        terminals, std::make_shared<OrganizationLocalRepository>(tdb.db), settings.helper,
        std::make_shared<StaffRepository>(tdb.db), sessions, tdb.db,
        std::make_shared<SyncBacklogRepository>(tdb.db),
        std::make_shared<TillOwnerRepository>(tdb.db));
  }
  // Sends checkedAuth and waits for its decision.
  QString decide() {
    bloc->add(auth_event::CheckedAuth{});
    EXPECT_TRUE(waitUntil([&] { return bloc->status() != "initial"; }));
    return stateText(bloc->state());
  }
  void seedTerminal() {
    tdb.exec(
        "INSERT INTO terminals (id, name, theme_mode) VALUES (3, 'Till 3', 'dark'), "
        "(4, 'Till 4', 'light')");
    tdb.exec(
        "INSERT INTO organizations (id, name, status, has_clients, multi_buyer, "
        "customize_cart_price, app_sync_interval) VALUES (7, 'Shop', 1, 1, 0, 1, 5)");
  }
  void seedStaff(qint64 id) {
    tdb.exec("INSERT INTO users (id, username, first_name, last_name) VALUES (?, ?, 'A', 'B')",
             {id + 100, QStringLiteral("user%1").arg(id)});
    tdb.exec(
        "INSERT INTO staff_members (id, user_id, cashier_external_id, password) "
        "VALUES (?, ?, ?, '1234')",
        {id, id + 100, id + 500});
  }
  qint64 rowsOf(const QString& table) {
    return tdb.scalar("SELECT COUNT(*) FROM " + table).toLongLong();
  }

  TempAppDatabase tdb;
  TestSettings settings;
  std::shared_ptr<FailingTerminals> terminals;
  std::shared_ptr<UserSessionsLocalRepository> sessions;
  std::shared_ptr<AuthBloc> bloc;
};

TEST_F(AuthBlocTest, TheStoredDataDecidesWhereTheApplicationGoes) {
  struct Case {
    const char* name;
    QHash<QString, QString> extra;
    bool staffStored;
    const char* expected;
  };
  const QList<Case> cases = {
      {"list never saved, no session", {}, true, "AuthState.cashierPasscodeNotSaved()"},
      {"list never saved, valid session",
       {{"sessionUserId", "2"}},
       true,
       "AuthState.cashierPasscodeNotSaved()"},
      {"list saved, no session",
       {{"passcodeSaved", "true"}},
       true,
       "AuthState.cashierNotSelected()"},
      {"list saved, session",
       {{"passcodeSaved", "true"}, {"sessionUserId", "2"}},
       true,
       "AuthState.authenticated()"},
      {"list saved, session of a deleted member",
       {{"passcodeSaved", "true"}, {"sessionUserId", "2"}},
       false,
       "AuthState.cashierNotSelected()"},
      {"list saved, session not a number",
       {{"passcodeSaved", "true"}, {"sessionUserId", "two"}},
       true,
       "AuthState.cashierNotSelected()"},
  };
  seedTerminal();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tdb.exec("DELETE FROM staff_members");
    tdb.exec("DELETE FROM users");
    if (c.staffStored) seedStaff(2);
    auto stored = kSetUp;
    stored.insert(c.extra);
    start(stored);
    EXPECT_EQ(decide(), c.expected);
    // Nothing was wiped.
    EXPECT_EQ(rowsOf("terminals"), 2);
    EXPECT_TRUE(settings.store->entries.contains("accessToken"));
  }
}

TEST_F(AuthBlocTest, AMigratedDatabaseAsksForTheStoredOrganisationAndTerminal) {
  seedTerminal();
  seedStaff(2);
  auto stored = kSetUp;
  stored.insert(
      {{"needsMigrationSync", "true"}, {"passcodeSaved", "true"}, {"sessionUserId", "2"}});
  start(stored);
  decide();
  const auto* migration = std::get_if<MigrationRequiredState>(&bloc->state());
  ASSERT_NE(migration, nullptr) << stateText(bloc->state()).toStdString();
  EXPECT_EQ(migration->tokens, (Tokens{"r.s.t", "a.b.c"}));
  EXPECT_EQ(migration->terminal, (PosTerminal{3, "Till 3", true, ""}));
  EXPECT_EQ(migration->terminals.size(), 2);
  EXPECT_EQ(migration->organization, (Organization{7, "Shop", OrganizationStatus::active,
                                                   OrgSettings{true, false, true, 5}}));
  EXPECT_EQ(migration->organizations.size(), 1);
}

// A till is set up only when every part the set-up stores is there; without any one of them
// it neither sells to a terminal nor synchronises, so the set-up starts again, in the language
// the person chose.
TEST_F(AuthBlocTest, ATillMissingAnyPartOfItsSetUpIsWipedButItsLanguageAndSetUpAgain) {
  struct Case {
    const char* name;
    QStringList dropped;
    bool terminals;
    QHash<QString, QString> changed = {};
  };
  const QList<Case> cases = {
      {"fresh installation",
       {"accessToken", "refreshToken", "selectedOrganizationId", "selectedPosTerminalId",
        "lastSyncDate"},
       false},
      {"no selected organisation", {"selectedOrganizationId"}, true},
      {"no selected terminal", {"selectedPosTerminalId"}, true},
      {"a selected terminal that is not stored", {}, true, {{"selectedPosTerminalId", "9"}}},
      {"the same, with a migration asked",
       {},
       true,
       {{"selectedPosTerminalId", "9"}, {"needsMigrationSync", "true"}}},
      {"no time the data dates from", {"lastSyncDate"}, true},
      {"an empty time the data dates from", {}, true, {{"lastSyncDate", ""}}},
      {"no access token", {"accessToken"}, true},
      {"no refresh token", {"refreshToken"}, true},
      {"no terminal row", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tdb.exec("DELETE FROM terminals");
    tdb.exec("DELETE FROM organizations");
    if (c.terminals) seedTerminal();
    tdb.exec("INSERT OR REPLACE INTO carts (id, name) VALUES (1, 'Buyer 1')");
    auto stored = kSetUp;
    stored.insert("language", "uz");
    // The installation's own configuration is no sign-in data and stays.
    stored.insert("databasePassphrase", "orchid-lantern-93");
    for (const auto& key : c.dropped) stored.remove(key);
    stored.insert(c.changed);
    start(stored);
    EXPECT_EQ(decide(), "AuthState.unauthenticated()");
    EXPECT_EQ(rowsOf("carts"), 0);
    EXPECT_EQ(rowsOf("terminals"), 0);
    // The language is the person's at the till, chosen before a download that was cut short.
    EXPECT_EQ(
        settings.store->entries,
        (QHash<QString, QString>{{"databasePassphrase", "orchid-lantern-93"}, {"language", "uz"}}));
  }
}

// The back office ended the till's session with a sale not sent yet, and the download after the
// new sign-in was killed: the till starts the set-up again, and what it sold stays for it.
TEST_F(AuthBlocTest, ASetUpStartedAgainKeepsWhatTheBackOfficeDoesNotHave) {
  seedTerminal();
  seedStaff(2);
  tdb.exec(
      "INSERT INTO orders (id, cart_id, staff_id, total_price, total_price_without_discount, "
      "date) VALUES ('unsent', 1, 2, 10, 10, 1700000100)");
  tdb.exec(
      "INSERT INTO orders_products (cart_id, product_id, product_price, product_name, quantity, "
      "order_id, date) VALUES (1, 1, 10, 'P', 1, 'unsent', 1700000100)");
  auto stored = kSetUp;
  stored.remove("selectedOrganizationId");
  stored.insert("passcodeSaved", "true");
  start(stored);
  EXPECT_EQ(decide(), "AuthState.unauthenticated()");
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM orders WHERE external_id IS NULL").toInt(), 1);
  EXPECT_EQ(rowsOf("staff_members"), 1) << "the order's cashier stays with it";
  EXPECT_TRUE(settings.store->entries.isEmpty()) << "the sign-in starts over clean settings";
}

// Records stored before they knew where they were made (an earlier version wrote them) are the
// till's the settings name, whether the till opens or its session was ended: stamped at the
// start, before a wipe could forget which till it was.
TEST_F(AuthBlocTest, RecordsStoredBeforeTheyKnewTheirTillAreTheTillTheSettingsName) {
  struct Case {
    const char* name;
    QStringList dropped;
    const char* decided;
  } cases[] = {
      {"a till set up", {}, "AuthState.cashierPasscodeNotSaved()"},
      {"a till whose session was ended", {"accessToken", "refreshToken"},
       "AuthState.unauthenticated()"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tdb.exec("DELETE FROM till_owner");
    tdb.exec("DELETE FROM terminals");
    tdb.exec("DELETE FROM organizations");
    tdb.exec("DELETE FROM orders_products");
    tdb.exec("DELETE FROM orders");
    seedTerminal();
    tdb.exec(
        "INSERT INTO orders (id, cart_id, total_price, total_price_without_discount, date) "
        "VALUES ('before', 1, 10, 10, 1700000100)");
    tdb.exec(
        "INSERT INTO orders_products (cart_id, product_id, product_price, product_name, "
        "quantity, order_id, date) VALUES (1, 1, 10, 'P', 1, 'before', 1700000100)");
    ASSERT_TRUE(tdb.scalar("SELECT organization_id FROM orders").isNull());
    auto stored = kSetUp;
    for (const auto& key : c.dropped) stored.remove(key);
    start(stored);
    EXPECT_EQ(decide(), c.decided);
    EXPECT_EQ(tdb.scalar("SELECT organization_id || '/' || pos_terminal_id FROM orders").toString(),
              "7/3");
    EXPECT_EQ(tdb.scalar("SELECT organization_name || '/' || pos_terminal_name FROM till_owner")
                  .toString(),
              "Shop/Till 3");
  }
}

TEST_F(AuthBlocTest, AStoreOrDatabaseThatCannotBeReadWipesNothingAndCanBeTriedAgain) {
  seedTerminal();
  tdb.exec("INSERT INTO carts (id, name) VALUES (1, 'Buyer 1')");

  // The secret store does not load: nothing is taken for absent.
  settings = makeTestSettings();
  auto locked = std::make_shared<InMemorySecureStore>(kSetUp);
  locked->failReads = true;
  auto service = std::make_shared<SecureStorageService>(locked);
  try {
    await(service->initialize());
  } catch (...) {
  }
  bloc = std::make_shared<AuthBloc>(
      std::make_shared<TerminalRepositoryImpl>(tdb.db),
      std::make_shared<OrganizationLocalRepository>(tdb.db),
      std::make_shared<StorageHelper>(service), std::make_shared<StaffRepository>(tdb.db),
      std::make_shared<UserSessionsLocalRepository>(tdb.db, std::make_shared<LocalNetworkClock>()),
      tdb.db, std::make_shared<SyncBacklogRepository>(tdb.db),
      std::make_shared<TillOwnerRepository>(tdb.db));
  bloc->add(auth_event::CheckedAuth{});
  ASSERT_TRUE(waitUntil([&] { return bloc->status() == "failed"; }));
  EXPECT_EQ(bloc->errorMessage(), "store is locked");
  EXPECT_EQ(bloc->errorCause(), "causeSettingsStoreLocked") << "a cause the user can be told";
  EXPECT_EQ(rowsOf("carts"), 1);
  EXPECT_EQ(locked->entries.size(), kSetUp.size());

  // A database that fails once: the retry decides.
  auto stored = kSetUp;
  stored.insert("passcodeSaved", "true");
  start(stored);
  terminals->failures = 1;
  bloc->add(auth_event::CheckedAuth{});
  ASSERT_TRUE(waitUntil([&] { return bloc->status() == "failed"; }));
  EXPECT_EQ(bloc->errorMessage(), "database disk image is malformed");
  EXPECT_EQ(bloc->errorCause(), "") << "a cause only its own text tells";
  EXPECT_EQ(rowsOf("carts"), 1);
  bloc->checkedAuth();
  ASSERT_TRUE(waitUntil([&] { return bloc->status() == "cashierNotSelected"; }));
}

TEST_F(AuthBlocTest, EndingASessionForgetsTheCashierEndsTheShiftAndCallsBack) {
  seedTerminal();
  seedStaff(2);
  seedStaff(3);
  struct Case {
    const char* name;
    std::optional<QString> session;
    std::shared_ptr<NetworkClock> clock;
    qint64 openShiftsAfter;
  };
  const QList<Case> cases = {
      {"a cashier's session", "2", nullptr, 0},
      // Shifts the till left behind before (a cashier whose session is no longer stored)
      // end with the session: nobody works the till after it.
      {"no session stored", std::nullopt, nullptr, 0},
      // Marked as left; they end at this moment once a time server answers.
      {"no time server", "2", std::make_shared<UnreachableClock>(), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tdb.exec("DELETE FROM sessions");
    tdb.exec(
        "INSERT INTO sessions (id, staff_id, start_session_time, synced) "
        "VALUES ('s1', 2, 1700000000, 1), ('s0', 3, 1690000000, 1)");
    auto stored = kSetUp;
    stored.insert("secondsForLock", "30");
    if (c.session) stored.insert("sessionUserId", *c.session);
    start(stored, c.clock);
    int calls = 0;
    const qint64 pressed = QDateTime::currentSecsSinceEpoch();
    bloc->add(auth_event::LoggedOut{EventCallback([&] { ++calls; })});
    ASSERT_TRUE(waitUntil([&] { return bloc->status() == "cashierNotSelected"; }));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(settings.store->entries.contains("sessionUserId"));
    EXPECT_FALSE(settings.store->entries.contains("secondsForLock"));
    EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM sessions WHERE end_session_time IS NULL").toInt(),
              c.openShiftsAfter);
    // Each left at the press: ended then, or marked with that moment.
    EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM sessions WHERE COALESCE(end_session_time, "
                         "left_at) BETWEEN ? AND ?",
                         {pressed, QDateTime::currentSecsSinceEpoch()})
                  .toInt(),
              2);
  }
  // Once more: the state stays, the callback still runs.
  int again = 0;
  bloc->add(auth_event::LoggedOut{EventCallback([&] { ++again; })});
  EXPECT_TRUE(waitUntil([&] { return again == 1; }));

  // A store that refuses to forget the cashier: the caller is told why, and nothing moves on.
  auto stored = kSetUp;
  stored.insert("sessionUserId", "2");
  start(stored);
  settings.store->failWrites = true;
  int successes = 0;
  QStringList failures;
  bloc->add(auth_event::LoggedOut{EventCallback([&] { ++successes; }),
                                  FailureCallback([&](QString why) { failures << why; })});
  ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
  EXPECT_EQ(failures, QStringList{"store refused the change"});
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(bloc->status(), "initial");
  EXPECT_EQ(settings.store->entries.value("sessionUserId"), "2");
}

// Only the session cashier's shift may be open: a shift the till left before it last stopped
// (its end waiting for the network time, or left open by an earlier version) ends once the
// start-up has decided; the session cashier's own goes on.
TEST_F(AuthBlocTest, AtStartAShiftLeftOpenEndsAndTheSessionCashiersGoesOn) {
  seedTerminal();
  seedStaff(2);
  seedStaff(3);
  struct Case {
    const char* name;
    std::optional<QString> session;
    QStringList stillOpen;
  };
  const QList<Case> cases = {
      {"session of cashier 2", "2", {"own"}},
      {"no session", std::nullopt, {}},
      {"session of a deleted member", "9", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tdb.exec("DELETE FROM sessions");
    // The other cashier's was left an hour ago, while the time server could not be reached.
    const qint64 leftAt = QDateTime::currentSecsSinceEpoch() - 3600;
    tdb.exec(
        "INSERT INTO sessions (id, staff_id, start_session_time, synced, left_at) VALUES "
        "('own', 2, 1700000000, 1, NULL), ('left', 3, 1690000000, 1, ?), "
        "('forgotten', 3, 1680000000, 1, NULL)",
        {leftAt});
    auto stored = kSetUp;
    stored.insert("passcodeSaved", "true");
    if (c.session) stored.insert("sessionUserId", *c.session);
    start(stored);
    decide();
    ASSERT_TRUE(waitUntil([&] {
      return tdb.scalar("SELECT COUNT(*) FROM sessions WHERE end_session_time IS NULL").toInt() ==
             c.stillOpen.size();
    }));
    for (const auto& id : c.stillOpen)
      EXPECT_TRUE(tdb.scalar("SELECT end_session_time FROM sessions WHERE id = ?", {id}).isNull());
    EXPECT_EQ(tdb.scalar("SELECT end_session_time FROM sessions WHERE id = 'left'").toLongLong(),
              leftAt)
        << "ended at the moment it was left";
    EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM sessions WHERE end_session_time IS NOT NULL AND "
                         "synced = 1")
                  .toInt(),
              0)
        << "each ended goes up again with its end";
  }
}

}  // namespace
