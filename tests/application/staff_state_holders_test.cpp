// The salesmen count and the staff shifts list over the real stores of a test database.
// ctest-label: integration

#include <gtest/gtest.h>

#include "application/cashier_login_form/salesmen_list_counter/salesmen_list_counter_bloc.h"
#include "application/staff_shifts_watcher/staff_shifts_watcher_bloc.h"
#include "infrastructure/sessions/sessions_repository.h"
#include "infrastructure/staff/staff_repository.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using namespace staff_shifts_watcher_event;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

// Runs two state holders over stores backed by a temporary database and checks the states they
// publish. Data seeds users, staff and shifts with plain SQL; a test then sends an event, waits
// for the expected state and compares its fields. The shift list tests share one fixture, whose
// fetch() wraps sending and waiting for a page. The last test replaces the database with a store
// that holds one answer back, so that answers arrive out of order. Rows go in before the event
// that should read them.
struct Data {
  void addStaff(qint64 id, const char* first, bool admin, bool salesman) {
    // The user goes in first because the staff row names it in user_id; both share one id, so a
    // test needs a single number for a person.
    tdb.exec(QStringLiteral("INSERT INTO users (id, username, first_name, last_name) "
                            "VALUES (?, ?, ?, 'Last')"),
             {id, QString::fromLatin1(first).toLower(), first});
    tdb.exec(QStringLiteral("INSERT INTO staff_members (id, user_id, is_admin, is_salesman, "
                            "password) VALUES (?, ?, ?, ?, '')"),
             {id, id, admin ? 1 : 0, salesman ? 1 : 0});
  }
  // The index sets both the id and the times: addShifts(1, 1, 40) adds s1-40, running from 1040 to
  // 2040, so a higher index is a newer shift. A repeated call needs a from beyond the indexes
  // already used, or the ids collide.
  void addShifts(qint64 staffId, int count, int from = 0) {
    for (int i = from; i < from + count; ++i)
      tdb.exec(QStringLiteral("INSERT INTO sessions (id, staff_id, start_session_time, "
                              "end_session_time) VALUES (?, ?, ?, ?)"),
               {QStringLiteral("s%1-%2").arg(staffId).arg(i), staffId, 1000 + i, 2000 + i});
  }
  test::TempAppDatabase tdb;
};

TEST(SalesmenListCounterBloc, CountsEverySalesmanAndGivesZeroOnFailure) {
  Data data;
  auto bloc =
      std::make_shared<SalesmenListCounterBloc>(std::make_shared<StaffRepository>(data.tdb.db));
  int changes = 0;
  QObject::connect(bloc.get(), &BlocBase::stateChanged, [&] { ++changes; });
  data.addStaff(1, "Cashier", false, false);
  data.addStaff(2, "Seller", false, true);
  data.addStaff(3, "Boss", true, true);  // an admin who also sells counts once
  bloc->salesmenListCounted();
  ASSERT_TRUE(waitUntil([&] { return bloc->count() == 2; }));
  EXPECT_EQ(changes, 1);
  data.addStaff(4, "Cashier2", false, false);
  bloc->salesmenListCounted();
  // No change is expected here, so there is no state to wait for; the test lets all work finish
  // before it counts.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(changes, 1) << "an equal state is not published again";

  // Cashiers only: none.
  data.tdb.exec(QStringLiteral("UPDATE staff_members SET is_salesman = 0"));
  bloc->salesmenListCounted();
  ASSERT_TRUE(waitUntil([&] { return bloc->count() == 0; }));
  // Back to 2 first, or the zero expected after the failure could be the one left from the
  // cashiers-only step.
  data.tdb.exec(QStringLiteral("UPDATE staff_members SET is_salesman = 1 WHERE id IN (2, 3)"));
  bloc->salesmenListCounted();
  ASSERT_TRUE(waitUntil([&] { return bloc->count() == 2; }));

  // Without the table the count cannot be read, and 2 must fall to 0 rather than stay as a stale
  // number.
  data.tdb.exec(QStringLiteral("DROP TABLE staff_members"));
  bloc->salesmenListCounted();
  EXPECT_TRUE(waitUntil([&] { return bloc->count() == 0; }));
}

class StaffShiftsWatcher : public ::testing::Test {
 protected:
  StaffShiftsWatcher() { data.addStaff(1, "Anna", false, false); }
  // Every fetch shows its loading state first, so one that ends is a change and then no loading.
  void fetch(int page) {
    int changes = 0;
    auto c = QObject::connect(bloc.get(), &BlocBase::stateChanged, [&] { ++changes; });
    bloc->add(FetchSessions{page, true});
    EXPECT_TRUE(waitUntil([&] { return changes > 0 && !state().isLoading; }));
    // The lambda holds a reference to the local counter, so the connection must end before fetch()
    // returns.
    QObject::disconnect(c);
  }
  const StaffShiftsWatcherState& state() const { return bloc->state(); }

  // Declared before the holder, whose initialiser reads data.tdb.db; members are built in this
  // order and destroyed in reverse.
  Data data;
  std::shared_ptr<StaffShiftsWatcherBloc> bloc =
      std::make_shared<StaffShiftsWatcherBloc>(std::make_shared<SessionsRepository>(data.tdb.db));
};

TEST_F(StaffShiftsWatcher, PagesOfTwentyNewestFirst) {
  struct Case {
    int shifts;
    int page;
    int rows;
    bool end;
  };
  int stored = 0;
  // The end is reached when (page + 1) * 20 covers the total: with 40 shifts page 1 is full and
  // still the last, with 41 the same page leaves one row for page 2. Page 5 lies past the end and
  // gives no rows, not a failure.
  for (const auto& c : {Case{0, 0, 0, true}, Case{40, 0, 20, false}, Case{40, 1, 20, true},
                        Case{41, 1, 20, false}, Case{41, 2, 1, true}, Case{41, 5, 0, true}}) {
    SCOPED_TRACE(testing::Message() << c.shifts << " shifts, page " << c.page);
    // Adds only the difference, so the totals in the table must not fall: going from 40 to 41
    // calls addShifts(1, 1, 40).
    data.addShifts(1, c.shifts - stored, stored);
    stored = c.shifts;
    fetch(c.page);
    EXPECT_EQ(state().sessions.size(), c.rows);
    EXPECT_EQ(state().totalSessionsCount, c.shifts);
    EXPECT_EQ(state().hasReachedEnd, c.end);
    EXPECT_FALSE(state().isFailed);
  }
  fetch(0);
  // Index 40 has the latest start of the 41 shifts. Sorting by id text would put s1-9 first, so
  // this also shows that time decides.
  EXPECT_EQ(state().sessions.first().session.id, "s1-40");
  EXPECT_EQ(state().sessions.first().cashierName, "Anna Last");
}

TEST_F(StaffShiftsWatcher, SearchFiltersByNameAndRefreshKeepsTheSearch) {
  data.addStaff(2, "Boris", false, false);
  data.addShifts(1, 3);
  data.addShifts(2, 2);
  fetch(0);
  ASSERT_EQ(state().totalSessionsCount, 5);

  // Lower case still finds Boris, and a percent sign is searched for as a plain character, not as
  // a pattern that matches every name.
  const QList<std::pair<QString, int>> searches{{"bor", 2}, {"nobody", 0}, {"%", 0}, {"", 5}};
  for (const auto& search : searches) {
    const QString query = search.first;
    const int total = search.second;
    SCOPED_TRACE(query.toStdString());
    bloc->add(SearchSessions{query});
    // The query is part of the condition because two neighbouring searches both total 0; the total
    // alone would be met by the state of the search before.
    ASSERT_TRUE(waitUntil([&] {
      return state().searchQuery == query && !state().isLoading &&
             state().totalSessionsCount == total;
    }));
    EXPECT_EQ(state().sessions.size(), total);
    EXPECT_EQ(state().currentPage, 0);
  }
  bloc->add(SearchSessions{"Bor"});
  ASSERT_TRUE(waitUntil([&] { return state().totalSessionsCount == 2 && !state().isLoading; }));
  // Starting at 10 keeps clear of s2-0 and s2-1, which exist already.
  data.addShifts(2, 1, 10);
  bloc->add(RefreshSessions{});
  ASSERT_TRUE(waitUntil([&] { return state().totalSessionsCount == 3 && !state().isLoading; }));
  EXPECT_EQ(state().searchQuery, "Bor");
}

TEST_F(StaffShiftsWatcher, AFailureShowsItsTextUntilTheNextRequest) {
  data.addShifts(1, 2);
  // Renaming makes the read fail but keeps the rows, so renaming back brings the same two shifts
  // into view.
  data.tdb.exec(QStringLiteral("ALTER TABLE sessions RENAME TO sessions_away"));
  fetch(0);
  EXPECT_TRUE(state().isFailed);
  EXPECT_TRUE(state().errorMessage.contains(QStringLiteral("sessions")))
      << state().errorMessage.toStdString();
  EXPECT_TRUE(state().sessions.isEmpty());

  data.tdb.exec(QStringLiteral("ALTER TABLE sessions_away RENAME TO sessions"));
  bloc->add(RefreshSessions{});
  ASSERT_TRUE(waitUntil([&] { return state().totalSessionsCount == 2 && !state().isLoading; }));
  EXPECT_FALSE(state().isFailed);
  EXPECT_EQ(state().errorMessage, QString());
}

// Searches overlap while a cashier types; the page shown belongs to the last one typed, even
// when an earlier query answers after it.
class HeldSessions : public ISessionsRepository {
 public:
  QCoro::Task<SessionListEntity> getSessionsWithStats(int, int,
                                                      std::optional<QString> search) override {
    const QString query = search.value_or(QString());
    // Noted before any waiting, so a test can tell that a query has arrived while its answer is
    // still held.
    queries << query;
    if (query == "a") co_await first.wait();
    SessionListEntity page;
    page.totalCount = query == "a" ? 7 : 1;
    // The query travels back as the cashier's name, which shows whose answer is on the screen.
    page.sessions.append(SessionWithOrderStatsEntity{Session{}, query, 0, 0.0});
    co_return page;
  }
  test::Gate first;
  QStringList queries;
};

TEST(StaffShiftsWatcherOrder, TheLatestSearchWins) {
  auto sessions = std::make_shared<HeldSessions>();
  auto bloc = std::make_shared<StaffShiftsWatcherBloc>(sessions);
  bloc->add(SearchSessions{"a"});
  // The first search must have reached the store before the second is sent; otherwise no old
  // answer would be left to arrive late.
  ASSERT_TRUE(waitUntil([&] { return sessions->queries == QStringList{"a"}; }));
  bloc->add(SearchSessions{"an"});
  ASSERT_TRUE(
      waitUntil([&] { return bloc->state().totalSessionsCount == 1 && !bloc->state().isLoading; }));
  sessions->first.open();
  // Gives the late answer, with its total of 7, the time to overwrite the state if it were going
  // to.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(bloc->state().totalSessionsCount, 1);
  ASSERT_EQ(bloc->state().sessions.size(), 1);
  EXPECT_EQ(bloc->state().sessions.first().cashierName, "an");
  EXPECT_EQ(bloc->state().searchQuery, "an");
}

}  // namespace
