/*
 * Checks how reported network connections become one online or offline status. A fake client
 * stands for the device: the bloc reads its connections once started, then follows each change
 * until it is closed. The status stays "initial" until the first reading, so tests wait for it to
 * move before they judge it. Events and states are also compared as plain values, by content and
 * by text.
 */
#include "application/connectivity/connectivity_bloc.h"

#include <gtest/gtest.h>

#include <QHash>

#include "support/async.h"

using namespace kelvu;
using R = ConnectivityResult;
using test::waitUntil;

namespace {

struct Case {
  const char* name;
  QList<R> results;
  QString status;
};

TEST(ConnectivityBloc, MapsTheReportedConnectionsToOnlineOrOffline) {
  // What decides is whether "none" is in the list: one "none" outweighs a wifi beside it, and an
  // empty list, which has no "none", counts as online.
  const std::vector<Case> cases{
      {"wifi", {R::wifi}, "online"},
      {"none", {R::none}, "offline"},
      {"wifi and none", {R::wifi, R::none}, "offline"},
      {"ethernet and vpn", {R::ethernet, R::vpn}, "online"},
      {"empty list", {}, "online"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = std::make_shared<FakeReachabilityClient>(c.results);
    auto bloc = std::make_shared<ConnectivityBloc>(client);
    EXPECT_EQ(bloc->status(), "initial");
    bloc->started();
    ASSERT_TRUE(waitUntil([&] { return bloc->status() != "initial"; }));
    EXPECT_EQ(bloc->status(), c.status);
  }
}

TEST(ConnectivityBloc, FollowsChangesAndPublishesOnlyRealChanges) {
  auto client = std::make_shared<FakeReachabilityClient>(QList<R>{R::wifi});
  auto bloc = std::make_shared<ConnectivityBloc>(client);
  QStringList seen;
  QObject::connect(bloc.get(), &BlocBase::stateChanged, [&] { seen << bloc->status(); });
  LogCapture log;
  bloc->started();
  // Waits for the first reading so that the changes below start from a known "online".
  ASSERT_TRUE(waitUntil([&] { return seen == QStringList{"online"}; }));
  client->set({R::ethernet});  // still online: nothing new
  client->set({R::none});
  // Follows the loss of connection without a pause; both must still be published, not merged into
  // an unchanged "online".
  client->set({R::mobile});
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
  // Gives a fourth, unwanted state the time to appear before the list is compared.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(seen, (QStringList{"online", "offline", "online"}));
  EXPECT_TRUE(log.contains("connectivityResults ->> [ConnectivityResult.none]"));
}

TEST(ConnectivityBloc, AClosedBlocStopsFollowingTheClient) {
  auto client = std::make_shared<FakeReachabilityClient>(QList<R>{R::wifi});
  auto bloc = std::make_shared<ConnectivityBloc>(client);
  bloc->started();
  ASSERT_TRUE(waitUntil([&] { return bloc->status() == "online"; }));
  bloc->close();
  // This would turn the status to "offline" if the bloc were still listening.
  client->set({R::none});
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(bloc->status(), "online");
}

TEST(ConnectivityBloc, EventsAndStatesAreValues) {
  using connectivity_event::ConnectionChanged;
  // The order of the connections is part of the value: a and c hold the same two but differ.
  const ConnectionChanged a{{R::wifi, R::none}}, b{{R::wifi, R::none}}, c{{R::none, R::wifi}};
  EXPECT_EQ(a, b);
  // Equal events must hash alike, or a QHash could not find one by the other.
  EXPECT_EQ(qHash(a), qHash(b));
  EXPECT_NE(a, c);
  EXPECT_EQ(a.toString(),
            "ConnectivityEvent.connectionChanged(connectivityResults: [ConnectivityResult.wifi, "
            "ConnectivityResult.none])");
  EXPECT_EQ(connectivity_event::Started{}.toString(), "ConnectivityEvent.started()");
  EXPECT_EQ(valueText(ConnectivityState{ConnectivityOfflineState{}}),
            "ConnectivityState.offline()");
  EXPECT_EQ(ConnectivityState{ConnectivityOnlineState{}},
            ConnectivityState{ConnectivityOnlineState{}});
}

}  // namespace
