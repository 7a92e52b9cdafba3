// The periodic synchronisation: when it synchronises, its timer, the states the screens read,
// and that every pass ends, whatever happens inside it.

#include "application/sync/sync_bloc.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/utils/iso_date_time.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"
#include "support/qt_gtest_printers.h"
#include "support/shell_fakes.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

// Drives the periodic synchronisation with a fake repository whose passes run SyncFixture::run(),
// where a test can hold, fail or count them. Events go in through start() or straight to the
// holder, and the timer's period, the syncing flag and the last time and failure shown are read
// back. The settings are shared by the fake repository and the holder, so a stored time can be
// checked from both sides. A test that looks at a pass under way sets the gate before sending the
// event and opens it afterwards.
class FakeOrganizations : public IOrganizationsLocalRepository {
 public:
  std::optional<LOrganization> row;
  QCoro::Task<LocalResult<std::optional<LOrganization>>> getOrganization(qint64) override {
    co_return row;
  }
  QCoro::Task<LocalResult<QList<LOrganization>>> getAllOrganizations() override {
    co_return QList<LOrganization>{};
  }
  QCoro::Task<LocalResult<Unit>> upsertOrganization(LOrganization) override { co_return Unit{}; }
  QCoro::Task<LocalResult<Unit>> insertOrganizationsList(QList<OrganizationsCompanion>) override {
    co_return Unit{};
  }
  QCoro::Task<LocalResult<Unit>> upsertOrganizationsList(QList<OrganizationsCompanion>) override {
    co_return Unit{};
  }
  QCoro::Task<> saveAccounts(QList<OrgAccount>) override { co_return; }
  QCoro::Task<QList<OrgAccount>> getAccounts() override { co_return QList<OrgAccount>{}; }
};

LOrganization organization(qint64 interval) {
  LOrganization row;
  row.id = 1;
  row.name = "Shop";
  row.appSyncInterval = interval;
  return row;
}

struct SyncFixture {
  explicit SyncFixture(QHash<QString, QString> stored = {},
                       std::chrono::milliseconds minute = std::chrono::minutes(1))
      : settings(makeTestSettings(std::move(stored))) {
    // The callback keeps a pointer to this fixture, so a fixture must stay where it was built. The
    // holder is made last, since it takes the repository.
    repository = std::make_shared<FakeSyncRepository>([this](qint64) { return run(); });
    repository->stamps = settings.helper;
    bloc = std::make_shared<SyncBloc>(repository, settings.helper, organizations, minute);
  }
  // Closed before the members go, because a timer's pass would call back into run() and its
  // fields.
  ~SyncFixture() { bloc->close(); }

  // A pass counts as soon as it begins, even while held. The raise flag and the failure are read
  // after the gate, so a test may still set them while the pass waits, and a raised error comes
  // before nextFailure.
  QCoro::Task<std::optional<NetworkFailure>> run() {
    ++passes;
    if (gate) co_await gate->wait();
    if (raise) throw std::runtime_error("disk I/O error");
    co_return nextFailure;
  }
  // Sends the event and waits until no pass runs any more.
  void start(qint64 posId, bool refresh, std::optional<LOrganization> org = std::nullopt) {
    bloc->add(sync_event::TimerStarted{posId, refresh, std::move(org)});
    // The pass (and the request it queues) must have run, not only be still to come.
    test::waitIdle();
  }

  TestSettings settings;
  std::shared_ptr<FakeOrganizations> organizations = std::make_shared<FakeOrganizations>();
  std::shared_ptr<FakeSyncRepository> repository;
  std::shared_ptr<SyncBloc> bloc;
  // Null lets passes straight through. An opened gate may stay in place for later passes.
  std::unique_ptr<Gate> gate;
  std::optional<NetworkFailure> nextFailure;
  bool raise = false;
  int passes = 0;
};

TEST(SyncBloc, StartsSynchroniseOnceAPosAndOnRequest) {
  SyncFixture f;
  f.start(5, false);
  EXPECT_EQ(f.passes, 1) << "the first start synchronises even without refresh";
  // Neither an event nor a stored organisation gives an interval here, so the period falls back to
  // 3 minutes.
  EXPECT_EQ(f.bloc->timerMinutes(), 3);
  f.start(5, false);
  EXPECT_EQ(f.passes, 1) << "same terminal, same interval: nothing";
  f.start(5, true);
  EXPECT_EQ(f.passes, 2);
  f.start(6, false);
  EXPECT_EQ(f.passes, 3) << "another terminal";

  f.bloc->add(sync_event::TimerStopped{});
  ASSERT_TRUE(waitUntil([&] { return !f.bloc->timerMinutes(); }));
  f.start(6, false);
  EXPECT_EQ(f.passes, 3);
  EXPECT_FALSE(f.bloc->timerMinutes()) << "a stopped timer is not restarted for the same terminal";
}

// The stored organisation wins over the one in the event: 5 against 7 gives 5. A stored 0 is
// raised to 1 minute, and with neither present the period is 3.
TEST(SyncBloc, TheIntervalComesFromTheOrganisation) {
  struct Case {
    std::optional<qint64> stored;
    std::optional<qint64> inEvent;
    qint64 minutes;
  } cases[] = {{5, std::nullopt, 5},
               {std::nullopt, 7, 7},
               {5, 7, 5},
               {0, std::nullopt, 1},
               {std::nullopt, std::nullopt, 3}};
  for (const auto& c : cases) {
    // The -9 only marks a missing value in the trace and never reaches the holder.
    SCOPED_TRACE(testing::Message() << c.stored.value_or(-9) << " " << c.inEvent.value_or(-9));
    SyncFixture f({{"selectedOrganizationId", "1"}});
    if (c.stored) f.organizations->row = organization(*c.stored);
    f.start(5, false, c.inEvent ? std::optional(organization(*c.inEvent)) : std::nullopt);
    EXPECT_EQ(f.bloc->timerMinutes(), c.minutes);
  }
}

TEST(SyncBloc, AShortenedMinuteShortensThePeriodAndNothingElse) {
  // The shortest accepted minute is 100 ms: 99, zero, negative numbers and text that is no number
  // all give the full minute. A null value means the variable is unset.
  struct Case {
    const char* value;
    std::chrono::milliseconds minute;
  } cases[] = {{nullptr, 1min}, {"2000", 2s}, {"100", 100ms}, {"99", 1min},
               {"0", 1min},     {"-5", 1min}, {"soon", 1min}, {"", 1min}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    if (c.value)
      qputenv("KELVU_SYNC_MINUTE_MS", c.value);
    else
      qunsetenv("KELVU_SYNC_MINUTE_MS");
    EXPECT_EQ(SyncBloc::minuteFromEnvironment(), c.minute);
  }
  // The environment belongs to the whole process, so the variable must not leak into tests that
  // run later.
  qunsetenv("KELVU_SYNC_MINUTE_MS");

  // The organisation's 2 minutes of 100 ms: the timer's passes follow without a request, and
  // the period is still told in minutes.
  SyncFixture f({}, 100ms);
  f.start(5, false, organization(2));
  EXPECT_EQ(f.bloc->timerMinutes(), 2);
  // The period is 2 * 100 ms, so after the pass at the start two more come from the timer alone,
  // well within the 5 seconds.
  ASSERT_TRUE(waitUntil([&] { return f.passes >= 3; }, 5s)) << f.passes;
}

TEST(SyncBloc, StatesOfSuccessAndFailure) {
  const QDateTime earlier(QDate(2025, 3, 7), QTime(9, 5), Qt::LocalTime);
  SyncFixture f({{"lastSyncDate", formatIsoLocal(earlier)}});
  // Holding the pass keeps the syncing state in place long enough to read it with the old date
  // still shown.
  f.gate = std::make_unique<Gate>();
  f.bloc->add(sync_event::TimerStarted{5, true, std::nullopt});
  ASSERT_TRUE(waitUntil([&] { return f.bloc->isSyncing(); }));
  EXPECT_EQ(f.bloc->state().lastUpdateDate, earlier);
  EXPECT_EQ(f.bloc->formattedLastUpdateDate(), "2025-03-07 09:05:00");
  const QDateTime before = QDateTime::currentDateTime();
  f.gate->open();
  ASSERT_TRUE(waitUntil([&] { return !f.bloc->isSyncing(); }));
  const auto ok = f.bloc->state();
  EXPECT_FALSE(ok.stopAppUsage);
  ASSERT_TRUE(ok.lastUpdateDate);
  EXPECT_GE(*ok.lastUpdateDate, before.addSecs(-1));
  EXPECT_EQ(f.settings.helper->getString("lastSyncDate"), formatIsoLocal(*ok.lastUpdateDate));
  EXPECT_EQ(ok.checkUpdatesData, AboutSyncDataEntity{});
  EXPECT_FALSE(ok.syncedSuccessOrFailure);

  f.nextFailure = NetworkFailure(NoInternetException());
  f.start(5, true);
  EXPECT_TRUE(f.bloc->stopAppUsage());
  EXPECT_EQ(f.bloc->failureMessage(), NoInternetException().message());
  // A failed pass leaves the time of the last successful one on the screen.
  EXPECT_EQ(f.bloc->formattedLastUpdateDate(), ok.formattedLastUpdateDate);
  // A failure raised inside the pass is a failure like any other, and the next pass runs.
  f.raise = true;
  f.start(5, true);
  EXPECT_TRUE(f.bloc->stopAppUsage());
  // nextFailure is still set, but run() throws before it returns that, so the text must be the
  // exception's.
  EXPECT_EQ(f.bloc->failureMessage(), "disk I/O error");
  EXPECT_FALSE(f.bloc->isSyncing());
  f.raise = false;
  f.nextFailure.reset();
  f.start(5, true);
  // One success, one without a connection, one raised error and this last success.
  EXPECT_EQ(f.passes, 4);
  EXPECT_FALSE(f.bloc->stopAppUsage());
  EXPECT_FALSE(f.bloc->hasFailure());
}

// A pass turned away while a log-out empties the till did nothing: the screens show what they
// showed, and no failure is told.
TEST(SyncBloc, APassTurnedAwayByALogOutChangesNothing) {
  SyncFixture f;
  f.start(5, true);
  f.nextFailure = NetworkFailure(NoInternetException());
  // Ends on a failure on purpose: a turned-away pass that cleared or replaced the state would then
  // be noticed.
  f.start(5, true);
  const SyncState before = f.bloc->state();
  ASSERT_TRUE(before.networkException);
  f.repository->turnAway = true;
  f.start(5, true);
  EXPECT_EQ(f.bloc->state(), before);
  // Had this pass run, it would have succeeded and cleared the failure.
  f.nextFailure.reset();
  f.start(5, true);
  EXPECT_EQ(f.bloc->state(), before) << "still turned away";
  f.repository->turnAway = false;
  f.start(5, true);
  EXPECT_FALSE(f.bloc->hasFailure());
}

TEST(SyncBloc, AnUnreadableLastTimeClearsTheDateButKeepsTheText) {
  SyncFixture f;
  f.start(5, true);
  const QString shown = f.bloc->formattedLastUpdateDate();
  ASSERT_FALSE(shown.isEmpty());
  // Text that is no date, put in the place where the last pass left its time.
  ASSERT_TRUE(await(f.settings.helper->setString("lastSyncDate", "yesterday")));
  // Without the gate the pass could finish and store a fresh time before the cleared date was
  // seen.
  f.gate = std::make_unique<Gate>();
  f.bloc->add(sync_event::TimerStarted{5, true, std::nullopt});
  ASSERT_TRUE(waitUntil([&] { return f.bloc->isSyncing(); }));
  EXPECT_EQ(f.bloc->state().lastUpdateDate, std::nullopt);
  EXPECT_EQ(f.bloc->formattedLastUpdateDate(), shown);
  f.gate->open();
}

TEST(SyncBloc, RequestsWhileAPassRunsAreDropped) {
  SyncFixture f;
  f.gate = std::make_unique<Gate>();
  f.bloc->add(sync_event::TimerStarted{5, true, std::nullopt});
  ASSERT_TRUE(waitUntil([&] { return f.bloc->isSyncing(); }));
  for (int i = 0; i < 3; ++i) f.bloc->add(sync_event::TimerStarted{5, true, std::nullopt});
  f.bloc->add(sync_event::Synced{5, std::nullopt});
  // Lets the holder deal with all four requests while the first pass is still held; sent later,
  // they would be new requests.
  ASSERT_TRUE(test::waitIdle());
  f.gate->open();
  ASSERT_TRUE(waitUntil([&] { return !f.bloc->isSyncing(); }));
  // A request that had been queued instead of dropped would start its pass now, and the count
  // would be 2.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(f.passes, 1);
}

}  // namespace
