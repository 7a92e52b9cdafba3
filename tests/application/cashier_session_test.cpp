// The back office ending the account's session, through the real token refresh against the
// fake back office: the cashier's session ends at that moment as at a log-out, the shifts open
// then end then, and the till's unsent sales stay. A refresh the server fails ends nothing.
// ctest-label: integration
#include "application/auth/cashier_session.h"

#include <gtest/gtest.h>

#include "core/storage/storage_helper.h"
#include "infrastructure/sessions/user_sessions_local_repository.h"
#include "support/api_calls.h"
#include "support/api_harness.h"
#include "support/async.h"
#include "support/first_download_rig.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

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
    EXPECT_TRUE(api.peek(StorageKeys::accessToken)) << "nothing else of the till is cleared";
  }
}

}  // namespace
