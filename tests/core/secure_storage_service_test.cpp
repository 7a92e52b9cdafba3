/*
 * Tests the service that loads a secure store once into an in-memory copy, answers reads from that
 * copy and passes changes on to the store. The fixture joins one in-memory store to one service,
 * and switches on that store hold, refuse or record its operations to bring about the state under
 * test. Entries and read switches that should affect the load have to be set before it starts,
 * because a service loads a single time and keeps even a failed result. Restarts are played by
 * giving a new service the entries that an earlier one left behind.
 */
#include "core/storage/secure_storage_service.h"

#include <gtest/gtest.h>

#include "core/logging.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"

using namespace kelvu;
using test::InMemorySecureStore;

namespace {

// The member order matters: the service is built from the store, so the store has to be declared
// first. The log capture comes last and records what the service says from its first initialize()
// on.
class SecureStorageServiceTest : public ::testing::Test {
 protected:
  // Replaces the store's entries and then waits for the load. It has to run before any other
  // initialize() on the fixture's service, since a second load would not pick the new entries up.
  SecureStorageService& loaded(QHash<QString, QString> entries = {}) {
    store->entries = std::move(entries);
    test::await(service.initialize());
    return service;
  }
  std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
  SecureStorageService service{store};
  LogCapture log;
};

TEST_F(SecureStorageServiceTest, LoadsTheStoreOnceAndAnswersFromTheCopy) {
  loaded({{"language", "uz"}, {"printer", "POS-80"}, {"pageSize", "80"}});
  EXPECT_TRUE(log.contains("[SecureStorageService] Initializing SecureStorage..."));
  EXPECT_TRUE(log.contains("SecureStorage initialized successfully with 3 items"));

  // A repeated call finishes without reading the store or logging again, so both counts below stay
  // at 1.
  test::await(service.initialize());
  EXPECT_EQ(store->reads, 1);
  EXPECT_EQ(log.text().count("Initializing SecureStorage..."), 1);

  // Later changes to the store itself are not seen: the copy is the source of reads.
  store->entries.insert("language", "en");
  EXPECT_EQ(service.getString("language"), "uz");
  EXPECT_EQ(test::await(service.read("printer")), "POS-80");
  EXPECT_EQ(service.getString("absent"), std::nullopt);
}

// Calls made during the load split in two: the ones that return a task wait for it, while the
// plain getter has to answer at once.
TEST_F(SecureStorageServiceTest, ReadsBeforeTheLoadWaitOrAnswerNull) {
  test::Gate gate;
  store->holdReads = &gate;
  store->entries = {{"language", "ru"}};
  // QCoro tasks start running when called, not when awaited. The load is therefore already stopped
  // at the gate when the read and the write below are issued.
  auto init = service.initialize();
  auto pendingRead = service.read("language");
  auto pendingWrite = service.write("printer", "POS-58");

  // Here nullopt means "not loaded yet", although the store does hold the key. Only the logged
  // warning tells this apart from a key that is absent.
  EXPECT_EQ(service.getString("language"), std::nullopt);
  EXPECT_TRUE(
      log.contains("Warning: Attempting to read key language before SecureStorage initialization"));
  EXPECT_FALSE(store->entries.contains("printer")) << "the write waits for the load";

  gate.open();
  // Tasks can be moved but not copied, so each one is handed over to the await.
  test::await(std::move(init));
  EXPECT_EQ(test::await(std::move(pendingRead)), "ru");
  test::await(std::move(pendingWrite));
  EXPECT_EQ(store->entries.value("printer"), "POS-58");
  EXPECT_EQ(service.getString("printer"), "POS-58");
}

// The second call arrives while the first is held at the gate. It has to join that load, as a load
// of its own would bring the read count to 2.
TEST_F(SecureStorageServiceTest, ConcurrentInitialisationsShareOneLoad) {
  test::Gate gate;
  store->holdReads = &gate;
  auto first = service.initialize();
  auto second = service.initialize();
  gate.open();
  test::await(std::move(first));
  test::await(std::move(second));
  EXPECT_EQ(store->reads, 1);
  EXPECT_TRUE(service.isReady());
}

// With failReads set, the one read raises "store is locked". The error is logged both where the
// values are read and where the initialisation ends, and it also reaches the caller.
TEST_F(SecureStorageServiceTest, AFailedLoadFailsEveryWaitingOperation) {
  store->failReads = true;
  EXPECT_THROW(test::await(service.initialize()), SecureStoreError);
  EXPECT_TRUE(log.contains("Error reading all values for cache: store is locked"));
  EXPECT_TRUE(log.contains("Failed to initialize SecureStorage: store is locked"));
  EXPECT_FALSE(service.isReady());

  // The failure is final, even once the store would answer.
  store->failReads = false;
  EXPECT_THROW(test::await(service.initialize()), SecureStoreError);
  EXPECT_THROW(test::await(service.waitForInitialization()), SecureStoreError);
  EXPECT_THROW(test::await(service.read("language")), SecureStoreError);
  EXPECT_THROW(test::await(service.write("language", "en")), SecureStoreError);
  // Still 1 after the four calls above: each raised the kept error without asking the store again.
  EXPECT_EQ(store->reads, 1);
  // The health check turns the failure into false instead of raising it.
  EXPECT_FALSE(test::await(service.isHealthy()));
}

// Differs from the test above in timing: the waiter is already suspended when the load fails, so
// the error has to be delivered to it as well as to the caller of initialize().
TEST_F(SecureStorageServiceTest, AWaiterSeesTheFailureOfALoadInProgress) {
  test::Gate gate;
  store->holdReads = &gate;
  store->failReads = true;
  auto init = service.initialize();
  auto waiter = service.waitForInitialization();
  gate.open();
  EXPECT_THROW(test::await(std::move(init)), SecureStoreError);
  EXPECT_THROW(test::await(std::move(waiter)), SecureStoreError);
}

TEST_F(SecureStorageServiceTest, ChangesReachTheStoreAndTheCopy) {
  loaded({{"a", "1"}, {"b", "2"}});
  test::await(service.write("a", "10"));
  test::await(service.deleteKey("b"));
  // Deleting a key that neither side holds is not an error.
  test::await(service.deleteKey("never-written"));
  EXPECT_EQ(store->entries, (QHash<QString, QString>{{"a", "10"}}));
  EXPECT_EQ(service.getString("a"), "10");
  EXPECT_EQ(service.getString("b"), std::nullopt);

  // deleteAll also removes what other code wrote to the store directly.
  store->entries.insert("resizable_widget_width", "320");
  // The width was inserted behind the service's back, so its copy does not know the key. Deleting
  // only the keys found in the copy would leave it in the store.
  test::await(service.deleteAll());
  EXPECT_TRUE(store->entries.isEmpty());
  EXPECT_EQ(service.getString("a"), std::nullopt);
}

// Runs each kind of change against a store that refuses it, and checks four things: the error is
// raised, the log line names the key where there is one, the copy is back at its old state, and no
// value is logged.
TEST_F(SecureStorageServiceTest, ARefusedChangeIsRaisedLoggedAndTakenBackFromTheCopy) {
  struct Case {
    const char* name;
    std::function<QCoro::Task<>(SecureStorageService&)> change;
    QString logLine;
  };
  const std::vector<Case> cases{
      {"write", [](auto& s) { return s.write("accessToken", "eyJ.secret-token.sig"); },
       "Error writing secure value for key accessToken: store refused the change"},
      {"write of a new key",
       [](auto& s) { return s.write("refreshToken", "eyJ.secret-token.sig"); },
       "Error writing secure value for key refreshToken: store refused the change"},
      {"delete", [](auto& s) { return s.deleteKey("accessToken"); },
       "Error deleting secure value for key accessToken: store refused the change"},
      {"deleteAll", [](auto& s) { return s.deleteAll(); },
       "Error deleting all secure values: store refused the change"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A store and a service for each case, so that no case starts from what another one left.
    auto backend = std::make_shared<InMemorySecureStore>(
        QHash<QString, QString>{{"accessToken", "old-token"}});
    SecureStorageService s(backend);
    test::await(s.initialize());
    // Set after the load, so that the change is the first thing refused.
    backend->failWrites = true;
    // Drops the lines of earlier cases, so that a match below can only come from this change.
    log.clear();
    EXPECT_THROW(test::await(c.change(s)), SecureStoreError);
    EXPECT_TRUE(log.contains(c.logLine)) << log.text().toStdString();
    // A later read must not take for stored what the store does not hold.
    EXPECT_EQ(s.getString("accessToken"), "old-token");
    // This key did not exist before, so taking the write back means removing it from the copy, not
    // restoring an older value.
    EXPECT_EQ(s.getString("refreshToken"), std::nullopt);
    EXPECT_EQ(backend->entries, (QHash<QString, QString>{{"accessToken", "old-token"}}));
    EXPECT_FALSE(log.contains("secret-token")) << "a value reached the log";
  }
}

// Together the two sets cover each kind of change: two values replaced, "organization" added and
// "stale" removed.
const QHash<QString, QString> kBefore{
    {"accessToken", "old-access"}, {"refreshToken", "old-refresh"}, {"stale", "x"}};
const QHash<QString, QString> kAfter{
    {"accessToken", "new-access"}, {"refreshToken", "new-refresh"}, {"organization", "7"}};
// The order counts, as the refusal test below numbers the store's changes by it. A nullopt value
// stands for a deletion.
const QList<SecureStorageService::Change> kTogether{{"accessToken", "new-access"},
                                                    {"refreshToken", "new-refresh"},
                                                    {"organization", "7"},
                                                    {"stale", std::nullopt}};

// What a start after a kill before each change of the store reads: the settings as they were,
// or all of the new ones, never some of each; and the note of the changes never among them.
TEST_F(SecureStorageServiceTest, ChangesMadeTogetherAreWholeAfterAKillBeforeAnyOfThem) {
  loaded(kBefore);
  // From here on the store keeps a snapshot of its entries before each change. Switching it on
  // after the load keeps the snapshots to the group write alone.
  store->recordChanges = true;
  test::await(service.writeTogether(kTogether));
  EXPECT_EQ(store->entries, kAfter);
  EXPECT_EQ(service.getString("organization"), "7");
  EXPECT_EQ(service.getString("stale"), std::nullopt);
  // Four settings plus two changes for the note give 6 snapshots. The first is taken before the
  // note is written, the last when all settings are new and only the note is left to remove.
  ASSERT_EQ(store->beforeEachChange.size(), kTogether.size() + 2) << "the note, then its removal";

  bool sawBefore = false, sawAfter = false;
  for (int kill = 0; kill < store->beforeEachChange.size(); ++kill) {
    SCOPED_TRACE(testing::Message() << "killed before change " << kill + 1);
    // A snapshot becomes the whole store of a new service, which is what a restarted program would
    // find.
    auto left = std::make_shared<InMemorySecureStore>(store->beforeEachChange[kill]);
    SecureStorageService next(left);
    test::await(next.initialize());
    QHash<QString, QString> read;
    for (const auto& key : {"accessToken", "refreshToken", "organization", "stale"})
      if (const auto value = next.getString(key)) read.insert(key, *value);
    // The note is kept under a key in the same store, so it must not be readable as a setting
    // after the start.
    EXPECT_EQ(next.getString(SecureStorageService::kUnfinishedKey), std::nullopt);
    EXPECT_TRUE(read == kBefore || read == kAfter) << "a mix of old and new settings";
    (read == kBefore ? sawBefore : sawAfter) = true;
    // The start leaves the store itself whole too.
    EXPECT_EQ(left->entries, read);
  }
  // Both outcomes have to occur. Without this the loop would also pass if each start ended in the
  // same state.
  EXPECT_TRUE(sawBefore && sawAfter);
  EXPECT_FALSE(log.contains("new-access")) << "a value reached the log";
}

TEST_F(SecureStorageServiceTest, ChangesTogetherThatTheStoreRefusesHalfWayAreSetBack) {
  struct Case {
    const char* name;
    QSet<int> refused;  // the numbers of the store's changes it refuses, from 0
    bool setBack;       // the store lets the changes made be set back
  };
  // Change 0 is the note, 1 and 2 are the two tokens, and 3 is "organization", the third setting.
  // Refusing 3 alone lets the later changes undo the tokens; refusing 3 to 6 blocks the undoing
  // too.
  const QList<Case> cases{
      {"the note refused", {0}, true},
      {"the third setting refused", {3}, true},
      {"the set-back refused too", {3, 4, 5, 6}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto backend = std::make_shared<InMemorySecureStore>(kBefore);
    SecureStorageService s(backend);
    test::await(s.initialize());
    backend->refusedChanges = c.refused;
    EXPECT_THROW(test::await(s.writeTogether(kTogether)), SecureStoreError);
    // The store works again before the restart, as the new service may have to write to finish the
    // group.
    backend->refusedChanges.clear();
    SecureStorageService next(backend);
    test::await(next.initialize());
    // Set back: the settings as before. Not set back: the next start finishes them.
    const auto expected = c.setBack ? kBefore : kAfter;
    EXPECT_EQ(backend->entries, expected);
    // The running service's copy is compared only when the set-back worked. In the other case the
    // test checks just what the next start makes of the store.
    if (c.setBack)
      for (auto it = kBefore.begin(); it != kBefore.end(); ++it)
        EXPECT_EQ(s.getString(it.key()), it.value());
  }
}

// The probe uses a real key in the same store, so it has to vanish from both store and copy,
// whether the probe succeeds or is refused.
TEST_F(SecureStorageServiceTest, HealthProbeWritesReadsAndRemovesItsKey) {
  loaded({{"language", "ru"}});
  EXPECT_TRUE(test::await(service.isHealthy()));
  EXPECT_FALSE(store->entries.contains("_validation_test"));
  EXPECT_EQ(service.getString("_validation_test"), std::nullopt);
  // Only "language" is left, so the probe neither added an entry nor removed one.
  EXPECT_EQ(store->entries.size(), 1);

  store->failWrites = true;
  EXPECT_FALSE(test::await(service.isHealthy()));
  EXPECT_TRUE(log.contains("SecureStorage health check failed: "));
  EXPECT_EQ(service.getString("_validation_test"), std::nullopt);
}

}  // namespace
