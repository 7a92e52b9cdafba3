// The passcode lock over the real staff store and settings: the lock at start, the auto-lock
// timer and its delays, unlocking by the session cashier's PIN, and a lock or unlock asked for
// before the start-up look-up has finished.
// ctest-label: integration
#include "application/local_auth/local_auth_bloc.h"

#include <gtest/gtest.h>

#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "generated/messages.h"
#include "infrastructure/staff/staff_repository.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"
#include "support/qt_gtest_printers.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace kelvu::local_auth_event;

namespace {

// The staff store with its look-ups held until a gate opens.
class HeldStaff : public StaffRepository {
 public:
  using StaffRepository::StaffRepository;
  QCoro::Task<std::optional<StaffUser>> getStaffMember(qint64 id) override {
    if (hold) co_await hold->wait();
    co_return co_await StaffRepository::getStaffMember(id);
  }
  Gate* hold = nullptr;
};

class LocalAuthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tdb.exec(
        "INSERT INTO users (id, username, first_name, last_name) VALUES (10, 'ann', 'Ann', 'B')");
    tdb.exec(
        "INSERT INTO staff_members (id, user_id, cashier_external_id, password) "
        "VALUES (1, 10, 501, '0427')");
  }
  void start(QHash<QString, QString> stored) {
    settings = makeTestSettings(std::move(stored));
    bloc = std::make_shared<LocalAuthBloc>(settings.helper, staff,
                                           [this](const QString& m) { notices << m; });
  }
  void initialize() {
    bloc->add(Initialized{true});
    ASSERT_TRUE(waitUntil([&] { return bloc->isKnown(); }));
  }
  // Types the PIN as the pad would and asks for the check.
  int check(const QString& pin) {
    auto successes = std::make_shared<int>(0);
    bloc->add(PasswordChanged{pin});
    bloc->add(PasswordChecked{EventCallback([successes] { ++*successes; })});
    waitUntil([&] { return *successes > 0 || bloc->showPasswordError(); });
    return *successes;
  }

  TempAppDatabase tdb;
  std::shared_ptr<HeldStaff> staff = std::make_shared<HeldStaff>(tdb.db);
  TestSettings settings;
  std::shared_ptr<LocalAuthBloc> bloc;
  QStringList notices;
};

TEST_F(LocalAuthTest, TheTerminalStartsLockedOnlyForAStoredSessionCashierWhoStillExists) {
  struct Case {
    const char* name;
    QHash<QString, QString> stored;
    bool locked;
    int seconds;
  };
  const QList<Case> cases = {
      {"session cashier", {{"sessionUserId", "1"}, {"secondsForLock", "15"}}, true, 15},
      {"cashier removed", {{"sessionUserId", "9"}, {"secondsForLock", "15"}}, false, 15},
      {"no session", {{"secondsForLock", "15"}}, false, 15},
      {"session not a number", {{"sessionUserId", "x"}}, false, 60},
      {"no delay stored", {{"sessionUserId", "1"}}, true, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.stored);
    EXPECT_FALSE(bloc->isKnown()) << "covered until the look-up has settled";
    initialize();
    EXPECT_EQ(bloc->isLocked(), c.locked);
    EXPECT_EQ(bloc->secondsForLock(), c.seconds);
  }
}

TEST_F(LocalAuthTest, TheAutoLockCountsOnlyWhileAwayAndFollowsTheStoredDelay) {
  start({{"secondsForLock", "1"}});
  initialize();
  // Back before the delay ran out: no lock, and none to come.
  bloc->startedTimer();
  ASSERT_TRUE(waitUntil([&] { return bloc->isTimerRunning(); }));
  bloc->stoppedTimer();
  ASSERT_TRUE(waitUntil([&] { return !bloc->isTimerRunning(); }));
  EXPECT_FALSE(bloc->isLocked());

  bloc->startedTimer();
  ASSERT_TRUE(waitUntil([&] { return bloc->isLocked(); }));
  EXPECT_FALSE(bloc->isTimerRunning());
  // Already locked: nothing counts.
  bloc->startedTimer();
  ASSERT_TRUE(test::waitIdle());
  EXPECT_FALSE(bloc->isTimerRunning());

  // Never chosen: leaving never locks, and that is the delay shown.
  start({{"secondsForLock", "-1"}});
  initialize();
  bloc->startedTimer();
  ASSERT_TRUE(test::waitIdle());
  EXPECT_FALSE(bloc->isTimerRunning());
  EXPECT_EQ(bloc->secondsForLock(), -1);
}

// What the settings show is what the auto-lock applies, whatever stored the delay meanwhile: a
// login stores its own, a log-out forgets it.
TEST_F(LocalAuthTest, TheDelayShownIsTheDelayInForce) {
  start({{"sessionUserId", "1"}, {"secondsForLock", "30"}});
  initialize();
  bloc->appUnlocked();
  const struct {
    std::optional<qint64> stored;
    int shown;
  } cases[] = {{60, 60}, {std::nullopt, 60}, {-1, -1}, {5, 5}, {std::nullopt, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    if (c.stored)
      ASSERT_TRUE(await(settings.helper->setInt(StorageKeys::secondsForLock, *c.stored)));
    else
      ASSERT_TRUE(await(settings.helper->remove(StorageKeys::secondsForLock)));
    bloc->readStoredDelay();
    ASSERT_TRUE(waitUntil([&] { return bloc->secondsForLock() == c.shown; }));
    bloc->startedTimer();
    ASSERT_TRUE(test::waitIdle());
    EXPECT_EQ(bloc->isTimerRunning(), c.shown > 0);
    if (c.shown > 0) EXPECT_EQ(bloc->timerInterval(), std::chrono::milliseconds(c.shown * 1000));
    bloc->stoppedTimer();
  }
}

TEST_F(LocalAuthTest, ChoosingADelayStoresItAndAFailedWriteIsShown) {
  start({});
  initialize();
  bloc->timerChanged(15);
  ASSERT_TRUE(waitUntil([&] { return bloc->secondsForLock() == 15; }));
  EXPECT_EQ(settings.store->entries.value("secondsForLock"), "15");
  bloc->timerChanged(0);
  ASSERT_TRUE(waitUntil([&] { return settings.store->entries.value("secondsForLock") == "-1"; }));
  EXPECT_TRUE(waitUntil([&] { return bloc->secondsForLock() == -1; }));
  EXPECT_TRUE(notices.isEmpty());

  // Not stored, so not in force: the delay shown stays the one that is.
  settings.store->failWrites = true;
  bloc->timerChanged(30);
  ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
  EXPECT_EQ(notices, QStringList{S().autoLockDelayNotSaved()});
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(bloc->secondsForLock(), -1);
  EXPECT_EQ(settings.store->entries.value("secondsForLock"), "-1");
}

TEST_F(LocalAuthTest, OnlyTheSessionCashiersPinUnlocksAndItIsNeverShown) {
  start({{"sessionUserId", "1"}});
  initialize();
  ASSERT_TRUE(bloc->isLocked());
  LogCapture log;

  EXPECT_EQ(check("0428"), 0);
  EXPECT_TRUE(bloc->showPasswordError());
  EXPECT_TRUE(bloc->isLocked());
  // The next change takes the error look away.
  bloc->passwordChanged("042");
  ASSERT_TRUE(waitUntil([&] { return !bloc->showPasswordError(); }));

  EXPECT_EQ(check("0427"), 1);
  ASSERT_TRUE(waitUntil([&] { return !bloc->isLocked(); }));
  EXPECT_FALSE(bloc->state().toString().contains("0427"));
  EXPECT_EQ(PasswordChanged{"0427"}.toString(),
            "LocalAuthEvent.passwordChanged(password: <4 characters>)");
  EXPECT_FALSE(log.contains("0427"));

  // Without a session cashier the check does nothing at all.
  start({});
  bloc->appLocked();
  bloc->add(PasswordChanged{"0427"});
  bloc->add(PasswordChecked{EventCallback([] { ADD_FAILURE() << "unlocked"; })});
  bloc->add(PasswordCleared{});
  ASSERT_TRUE(waitUntil([&] { return bloc->passwordLength() == 0; }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(bloc->isLocked());
  EXPECT_FALSE(bloc->showPasswordError());
}

TEST_F(LocalAuthTest, ALockOrUnlockAskedForDuringTheStartUpLookUpWins) {
  for (bool unlock : {true, false}) {
    SCOPED_TRACE(unlock ? "unlocked" : "locked");
    Gate gate;
    staff->hold = &gate;
    // A stored cashier would lock; without one it would stay open.
    start({{"sessionUserId", unlock ? "1" : "9"}, {"secondsForLock", "15"}});
    bloc->add(Initialized{true});
    if (unlock)
      bloc->appUnlocked();
    else
      bloc->appLocked();
    ASSERT_TRUE(waitUntil([&] { return bloc->isKnown(); }));
    EXPECT_EQ(bloc->isLocked(), !unlock);
    gate.open();
    staff->hold = nullptr;
    // The look-up has settled once it shows the stored delay.
    ASSERT_TRUE(waitUntil([&] { return bloc->secondsForLock() == 15; }));
    EXPECT_EQ(bloc->isLocked(), !unlock);
  }
}

}  // namespace
