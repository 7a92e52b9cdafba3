// Shifts started and ended at the time of a real NTP responder on 127.0.0.1 (two hours ahead of
// the local clock, so a time taken from the terminal's own clock shows), their upload, and the
// shifts list with its order statistics.
// ctest-label: integration

#include <gtest/gtest.h>

#include "core/logging.h"
#include "infrastructure/core/network_time/sntp_client.h"
#include "infrastructure/sessions/sessions_repository.h"
#include "infrastructure/sessions/user_sessions_local_repository.h"
#include "support/async.h"
#include "support/ntp_responder.h"
#include "support/qt_gtest_printers.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using kelvu::test::await;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kAheadMs = 2 * 3600 * 1000;

class SessionsTest : public ::testing::Test {
 protected:
  SessionsTest() {
    ntp.offset = std::chrono::milliseconds(kAheadMs);
    const QString address = ntp.address();
    clock = std::make_shared<SntpClient>([address] { return TimeServer::parse(address); });
    shifts = std::make_unique<UserSessionsLocalRepository>(tdb.db, clock);
    test::ownTill(*tdb.db);
    addStaff(1, 10, 100, "Anna", "Berg");
    addStaff(2, 20, 200, "Boris", "Chen");
  }
  void addStaff(qint64 id, qint64 userId, std::optional<qint64> cashierId, const QString& first,
                const QString& last) {
    tdb.exec(QStringLiteral("INSERT INTO users (id, username, first_name, last_name) "
                            "VALUES (?, ?, ?, ?)"),
             {userId, first.toLower(), first, last});
    tdb.exec(QStringLiteral("INSERT INTO staff_members (id, user_id, cashier_external_id, "
                            "password) VALUES (?, ?, ?, '')"),
             {id, userId, cashierId ? QVariant(*cashierId) : QVariant()});
  }
  QList<Session> all() {
    QList<Session> out;
    for (const auto& row : tdb.rows(QStringLiteral("SELECT * FROM sessions ORDER BY rowid")))
      out << Session::fromRow(row);
    return out;
  }
  QList<Session> open(qint64 staffId) {
    QList<Session> out;
    for (const auto& s : all())
      if (s.staffId == staffId && !s.endSessionTime) out << s;
    return out;
  }
  static void expectNetworkTime(const std::optional<QDateTime>& t) {
    ASSERT_TRUE(t.has_value());
    EXPECT_NEAR(QDateTime::currentDateTime().msecsTo(*t), kAheadMs, 3000);
  }

  test::NtpResponder ntp;
  test::TempAppDatabase tdb;
  std::shared_ptr<SntpClient> clock;
  std::unique_ptr<UserSessionsLocalRepository> shifts;
};

TEST_F(SessionsTest, StartingAShiftEndsTheStaffMembersOpenOnes) {
  await(shifts->startSession(1));
  await(shifts->startSession(2));
  ASSERT_EQ(all().size(), 2);
  const Session first = all()[0];
  EXPECT_FALSE(QUuid::fromString(first.id).isNull());
  EXPECT_FALSE(first.synced);
  EXPECT_EQ(first.endSessionTime, std::nullopt);
  expectNetworkTime(first.startSessionTime);

  await(shifts->startSession(1));
  ASSERT_EQ(all().size(), 3);
  const Session ended = all()[0];
  EXPECT_EQ(ended.id, first.id);
  expectNetworkTime(ended.endSessionTime);
  EXPECT_FALSE(ended.synced);
  ASSERT_EQ(open(1).size(), 1);
  EXPECT_NE(open(1)[0].id, first.id);
  EXPECT_LE(*open(1)[0].startSessionTime, *ended.endSessionTime);
  EXPECT_EQ(await(shifts->currentSession(1)), open(1)[0]);
  EXPECT_EQ(open(2).size(), 1);  // another staff member's shift stays open

  await(shifts->endSession(1));
  EXPECT_EQ(await(shifts->currentSession(1)), std::nullopt);
  const auto before = all();
  await(shifts->endSession(1));  // nothing open: nothing written, no error
  EXPECT_EQ(all(), before);
}

TEST_F(SessionsTest, WithoutANetworkTimeNothingIsWritten) {
  await(shifts->startSession(1));
  const auto before = all();
  ntp.answer = test::NtpResponder::Answer::Silent;
  // The five-second default is the SNTP client's own test; here a shorter wait does.
  const QString address = ntp.address();
  shifts = std::make_unique<UserSessionsLocalRepository>(
      tdb.db,
      std::make_shared<SntpClient>([address] { return TimeServer::parse(address); }, 500ms));
  LogCapture log;
  for (bool starting : {true, false}) {
    try {
      await(starting ? shifts->startSession(1) : shifts->endSession(1));
      ADD_FAILURE() << "a shift changed without a network time";
    } catch (const NetworkTimeException& e) {
      EXPECT_EQ(e.message(), QStringLiteral("No answer from the time server ") + ntp.address() +
                                 QStringLiteral(" within 500 ms"));
    }
    EXPECT_EQ(all(), before);
  }
  EXPECT_TRUE(log.contains(QStringLiteral("Error ending session: No answer from the time server")));
}

// A shift the till leaves ends at the moment it was left, read on the terminal's clock and told
// in the network's time, even when no time server answered then; the shift kept goes on.
TEST_F(SessionsTest, ALeftShiftEndsAtTheMomentItWasLeftInTheNetworksTime) {
  addStaff(3, 30, 300, "Chen", "Dar");
  const QDateTime network = QDateTime::currentDateTime().addMSecs(kAheadMs);
  auto startedAgo = [&](const QString& id, qint64 staffId, qint64 seconds) {
    tdb.exec("INSERT INTO sessions (id, staff_id, start_session_time, synced) VALUES (?, ?, ?, 1)",
             {id, staffId, network.addSecs(-seconds).toSecsSinceEpoch()});
  };
  startedAgo("one", 1, 3600);
  startedAgo("two", 2, 3600);
  startedAgo("ended", 3, 7200);
  tdb.exec("UPDATE sessions SET end_session_time = ? WHERE id = 'ended'",
           {network.addSecs(-5000).toSecsSinceEpoch()});
  const auto row = [&](const QString& id) {
    return Session::fromRow(tdb.rows("SELECT * FROM sessions WHERE id = ?", {id}).value(0));
  };
  const auto endedNear = [&](const QString& id, const QDateTime& moment) {
    const Session s = row(id);
    ASSERT_TRUE(s.endSessionTime) << id.toStdString();
    EXPECT_NEAR(moment.msecsTo(*s.endSessionTime), kAheadMs, 3000) << id.toStdString();
    EXPECT_FALSE(s.synced) << "goes up again with its end";
  };

  // Another cashier took the till ten minutes ago: the first shift ends then, the second goes
  // on, one already ended stays as it was.
  const QDateTime taken = QDateTime::currentDateTime().addSecs(-600);
  const Session endedBefore = row("ended");
  await(shifts->leaveSessions(2, taken));
  endedNear("one", taken);
  EXPECT_EQ(row("two").endSessionTime, std::nullopt);
  EXPECT_EQ(row("two").leftAt, std::nullopt);
  EXPECT_EQ(row("ended"), endedBefore);

  // Logged out while no time server answers: marked with the moment, no one's shift any more,
  // and ended at that moment by the next call once one answers.
  ntp.answer = test::NtpResponder::Answer::Silent;
  const QString address = ntp.address();
  shifts = std::make_unique<UserSessionsLocalRepository>(
      tdb.db,
      std::make_shared<SntpClient>([address] { return TimeServer::parse(address); }, 500ms));
  const QDateTime loggedOut = QDateTime::currentDateTime().addSecs(-300);
  EXPECT_THROW(await(shifts->leaveSessions(std::nullopt, loggedOut)), NetworkTimeException);
  EXPECT_EQ(row("two").endSessionTime, std::nullopt);
  EXPECT_EQ(row("two").leftAt->toSecsSinceEpoch(), loggedOut.toSecsSinceEpoch());
  EXPECT_EQ(await(shifts->currentSession(2)), std::nullopt);
  ntp.answer = test::NtpResponder::Answer::Correct;
  await(shifts->leaveSessions(std::nullopt, QDateTime::currentDateTime()));
  endedNear("two", loggedOut);

  // The same through the staff member's own end; and a moment before the start (the terminal's
  // clock set back meanwhile) ends it at its start, never before.
  startedAgo("three", 3, 60);
  tdb.exec("UPDATE sessions SET left_at = ? WHERE id = 'three'",
           {QDateTime::currentDateTime().addSecs(-3600).toSecsSinceEpoch()});
  await(shifts->endSession(3));
  EXPECT_EQ(row("three").endSessionTime, row("three").startSessionTime);
}

// The server's answers confirming each of the shifts with an id.
QList<SyncedSessionsEntity> confirming(const QList<Session>& shifts) {
  QList<SyncedSessionsEntity> answers;
  for (const auto& s : shifts) answers.append({900 + answers.size(), {}, {}, s.id});
  return answers;
}

TEST_F(SessionsTest, UploadListsUnsyncedShiftsAndMarksOnlyUnchangedOnes) {
  addStaff(3, 30, std::nullopt, "Former", "Cashier");
  await(shifts->startSession(1));
  await(shifts->startSession(3));
  tdb.exec(
      QStringLiteral("INSERT INTO sessions (id, staff_id, start_session_time, synced) "
                     "VALUES ('done', 2, 100, 1)"));

  // The staff member without a cashier id cannot be sent: left out, the others still go.
  auto pending = await(shifts->getUnsyncedSessions(test::kTestTill));
  ASSERT_EQ(pending.size(), 1);
  EXPECT_EQ(pending[0].session, open(1)[0]);
  EXPECT_EQ(pending[0].cashierExternalId, 100);

  // Confirmed while still open; then ended: it goes up again with its end.
  await(shifts->storeUploadAnswers(confirming({pending[0].session}), {pending[0].session}));
  EXPECT_TRUE(await(shifts->getUnsyncedSessions(test::kTestTill)).isEmpty());
  await(shifts->endSession(1));
  pending = await(shifts->getUnsyncedSessions(test::kTestTill));
  ASSERT_EQ(pending.size(), 1);
  expectNetworkTime(pending[0].session.endSessionTime);

  // Read for an upload, then a new shift ends it before the answer: the answer must not mark
  // the ended shift, which the server received open.
  await(shifts->startSession(1));
  pending = await(shifts->getUnsyncedSessions(test::kTestTill));
  ASSERT_EQ(pending.size(), 2);
  const Session sentOpen = open(1)[0];
  await(shifts->startSession(1));
  QList<Session> sent;
  for (const auto& p : pending) sent << p.session;
  EXPECT_EQ(await(shifts->storeUploadAnswers(confirming(sent), sent)).changed,
            QStringList{sentOpen.id});
  const auto after = await(shifts->getUnsyncedSessions(test::kTestTill));
  QStringList ids;
  for (const auto& p : after) ids << p.session.id;
  EXPECT_TRUE(ids.contains(sentOpen.id));
  EXPECT_EQ(ids.size(), 2);  // the ended one and the newest

  // Shifts that name nothing, or none at all, change nothing.
  const auto before = all();
  Session ghost = sentOpen;
  ghost.id = QStringLiteral("ghost");
  await(shifts->storeUploadAnswers(confirming({ghost}), {ghost}));
  await(shifts->storeUploadAnswers(confirming({ghost}), {}));
  EXPECT_EQ(all(), before);
}

class SessionStatsTest : public SessionsTest {
 protected:
  void shift(const QString& id, qint64 staffId, std::optional<qint64> start,
             std::optional<qint64> end) {
    tdb.exec(
        QStringLiteral("INSERT INTO sessions (id, staff_id, start_session_time, "
                       "end_session_time) VALUES (?, ?, ?, ?)"),
        {id, staffId, start ? QVariant(*start) : QVariant(), end ? QVariant(*end) : QVariant()});
  }
  void order(const QString& id, qint64 staffId, qint64 date, double total, bool refunded = false) {
    static int cart = 0;
    tdb.exec(QStringLiteral("INSERT INTO orders (id, cart_id, staff_id, total_price, "
                            "total_price_without_discount, date, is_refunded) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {id, ++cart, staffId, total, total, date, refunded ? 1 : 0});
  }
  SessionListEntity page(int offset, std::optional<QString> search = {}) {
    return await(stats.getSessionsWithStats(20, offset, search));
  }
  SessionsRepository stats{tdb.db};
};

TEST_F(SessionStatsTest, PagesNewestFirst) {
  for (int i = 0; i < 45; ++i) shift(QStringLiteral("s%1").arg(i), 1 + i % 2, 1000 + i, 2000 + i);
  const struct {
    int offset;
    int size;
    QString first;
  } cases[] = {{0, 20, "s44"}, {20, 20, "s24"}, {40, 5, "s4"}, {60, 0, {}}};
  for (const auto& c : cases) {
    const auto p = page(c.offset);
    EXPECT_EQ(p.totalCount, 45);
    ASSERT_EQ(p.sessions.size(), c.size);
    if (c.size) EXPECT_EQ(p.sessions.first().session.id, c.first);
  }
}

TEST_F(SessionStatsTest, OrdersOfTheShiftAndCashierNames) {
  addStaff(3, 30, 300, "Anna", "Cole");
  tdb.exec(QStringLiteral("INSERT INTO staff_members (id, user_id, password) VALUES (4, 30, '')"));
  tdb.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
  tdb.exec(
      QStringLiteral("INSERT INTO sessions (id, staff_id, start_session_time) "
                     "VALUES ('orphan', 99, 4000)"));
  tdb.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
  shift(QStringLiteral("closed"), 1, 1000, 2000);
  shift(QStringLiteral("open"), 2, 3000, std::nullopt);
  shift(QStringLiteral("nostart"), 1, std::nullopt, 2500);
  shift(QStringLiteral("cole"), 3, 500, 600);

  order("at-start", 1, 1000, 10.0);
  order("at-end", 1, 2000, 2.5);
  order("inside", 1, 1500, 1.25);
  order("refunded", 1, 1600, 100.0, true);
  order("other-staff", 2, 1500, 1000.0);
  order("after", 1, 2001, 1000.0);
  order("open-shift", 2, QDateTime::currentSecsSinceEpoch() - 5, 7.0);

  const auto p = page(0);
  EXPECT_EQ(p.totalCount, 5);
  QHash<QString, SessionWithOrderStatsEntity> byId;
  QStringList order;
  for (const auto& line : p.sessions) {
    byId.insert(line.session.id, line);
    order << line.session.id;
  }
  EXPECT_EQ(order, QStringList({"orphan", "open", "closed", "cole", "nostart"}));
  const struct {
    QString id;
    QString name;
    int count;
    double total;
  } cases[] = {{"closed", "Anna Berg", 3, 13.75},
               {"open", "Boris Chen", 1, 7.0},
               {"nostart", "Anna Berg", 0, 0.0},
               {"orphan", "Unknown", 0, 0.0},
               {"cole", "Anna Cole", 0, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.toStdString());
    EXPECT_EQ(byId[c.id].cashierName, c.name);
    EXPECT_EQ(byId[c.id].orderCount, c.count);
    EXPECT_DOUBLE_EQ(byId[c.id].totalAmount, c.total);
  }

  const struct {
    QString search;
    QStringList ids;
  } searches[] = {
      {"anna", {"closed", "cole", "nostart"}},
      {"Anna B", {"closed", "nostart"}},  // first name, a blank, the start of the last
      {"chen", {"open"}},
      {"Unknown", {}},
      {"", {"orphan", "open", "closed", "cole", "nostart"}},
  };
  for (const auto& s : searches) {
    SCOPED_TRACE(s.search.toStdString());
    const auto found = page(0, s.search);
    QStringList ids;
    for (const auto& line : found.sessions) ids << line.session.id;
    EXPECT_EQ(ids, s.ids);
    EXPECT_EQ(found.totalCount, s.ids.size());
  }
}

// What a cashier types is looked for as typed: "%" and "_" are no wildcards.
TEST_F(SessionStatsTest, SearchTakesWildcardsLiterally) {
  addStaff(3, 30, 300, "Ali_ya", "100%");
  addStaff(4, 40, 400, "Aliya", "1000");
  shift(QStringLiteral("underscore"), 3, 1000, 2000);
  shift(QStringLiteral("plain"), 4, 3000, 4000);
  const struct {
    QString search;
    QStringList ids;
  } searches[] = {
      {"i_y", {"underscore"}}, {"0%", {"underscore"}},           {"%", {"underscore"}},
      {"_", {"underscore"}},   {"a 1", {"plain", "underscore"}}, {"\\", {}},
  };
  for (const auto& s : searches) {
    SCOPED_TRACE(s.search.toStdString());
    QStringList ids;
    for (const auto& line : page(0, s.search).sessions) ids << line.session.id;
    EXPECT_EQ(ids, s.ids);
  }
}

}  // namespace
